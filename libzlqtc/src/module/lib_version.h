// The release of this library and the module firmware it is built for.
#pragma once

inline constexpr char kZlqLibVersion[] = "1.4.0.0";
inline constexpr char kZlqLibRevision[] = "286b4c0";
inline constexpr char kZlqRequiredFirmware[] = "01.04.08-B7-PR";
