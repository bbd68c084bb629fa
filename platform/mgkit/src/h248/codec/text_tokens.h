// The keywords of H.248 text: each with its long and its short form, looked
// up in any case. The decoder asks which keyword a word is and decides from
// where it stands whether that keyword applies there; the encoder writes the
// short form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mgkit::codec::text {

enum class Tok : uint8_t {
  None,  // not a keyword
  Add,
  Audit,
  AuditCap,
  AuditValue,
  Auth,
  Bothway,
  Brief,
  Buffer,
  Ctx,
  ContextAudit,
  DigitMap,
  Disconnected,
  Delay,
  Duration,
  Embed,
  Emergency,
  EmergencyOff,
  Error,
  EventBuffer,
  Events,
  Failover,
  Forced,
  Graceful,
  H221,
  H223,
  H226,
  HandOff,
  ImmAckRequired,
  Inactive,
  Isolate,
  InSvc,
  IntByEvent,
  IntBySigDescr,
  KeepActive,
  Local,
  LocalControl,
  LockStep,
  Loopback,
  Media,
  Megacop,
  Method,
  MgcId,
  Mode,
  Modify,
  Modem,
  Move,
  Mtp,
  Mux,
  Notify,
  NotifyCompletion,
  Nx64k,
  ObservedEvents,
  Oneway,
  OnOff,
  OtherReason,
  OutOfSvc,
  Packages,
  Pending,
  Priority,
  Profile,
  Reason,
  Recvonly,
  Reply,
  Restart,
  Remote,
  ReservedGroup,
  ReservedValue,
  Sendonly,
  Sendrecv,
  Services,
  ServiceStates,
  ServiceChange,
  ServiceChangeAddress,
  SignalList,
  Signals,
  SignalType,
  Stats,
  Stream,
  Subtract,
  SynchIsdn,
  TerminationState,
  Test,
  TimeOut,
  Topology,
  Trans,
  ResponseAck,
  V18,
  V22,
  V22bis,
  V32,
  V32bis,
  V34,
  V76,
  V90,
  V91,
  Version,
  Count_
};

// The keyword a word (a run of SafeChars) is, whatever its case; Tok::None
// for any other word.
Tok keyword(std::string_view word);

// The short form the encoder writes ("A" for Add, "MEGACO" has "!"), in at
// most four bytes, copied as one word; the table has a power of two slots so
// that any index masked with kShortFormSlots - 1 stays inside it.
struct ShortForm {
  char text[4];
  uint8_t len;
};
inline constexpr size_t kShortFormSlots = 128;
static_assert(static_cast<size_t>(Tok::Count_) <= kShortFormSlots);
extern const std::array<ShortForm, kShortFormSlots> kShortForms;
inline const ShortForm& shortFormOf(Tok t) {
  return kShortForms[static_cast<size_t>(t) & (kShortFormSlots - 1)];
}
inline std::string_view shortForm(Tok t) {
  const ShortForm& s = shortFormOf(t);
  return {s.text, s.len};
}

// The first version of H.248 text that has the keyword (1 or 2).
extern const std::array<uint8_t, static_cast<size_t>(Tok::Count_)> kSinceVersion;
inline int sinceVersion(Tok t) { return kSinceVersion[static_cast<size_t>(t)]; }

}  // namespace mgkit::codec::text
