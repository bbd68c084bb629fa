// What version 2 of H.248.1 adds that the records carry, named once for both
// codecs: in a version 1 message the text decoder finds no such text (400),
// and the binary decoder and both encoders refuse it (501), so that a record
// one codec reads in version 1 the other writes, and no version 2 field goes
// out in a version 1 message. EmergencyOff is version 1's emergency FALSE,
// which the binary decoder reads as no emergency.
#pragma once

namespace mgkit::codec::v2only {

inline constexpr char kEmergencyOff[] = "EmergencyOff needs version 2";
inline constexpr char kTopologyStream[] = "a stream in a topology needs version 2";
inline constexpr char kZTimer[] = "the Z timer needs version 2";
inline constexpr char kIndividualAudit[] = "individual audit needs version 2";
inline constexpr char kServiceChangeAudit[] = "an audit item in a ServiceChange needs version 2";
inline constexpr char kNx64k[] = "Nx64Kservice needs version 2";

}  // namespace mgkit::codec::v2only
