// Keyword table of H.248 text and its case-blind lookup: an open-addressed
// hash table built at compile time, so that telling a keyword from a name
// costs one hash over the word and one comparison.
#include "codec/text_tokens.h"

#include <array>
#include <cstddef>

namespace mgkit::codec::text {

namespace {

struct Keyword {
  Tok tok;
  std::string_view longForm;
  std::string_view shortForm;  // equal to longForm when there is no short one
  int since;
};

// In the order of Tok.
constexpr Keyword kKeywords[] = {
    {Tok::None, "", "", 1},
    {Tok::Add, "Add", "A", 1},
    {Tok::Audit, "Audit", "AT", 1},
    {Tok::AuditCap, "AuditCapability", "AC", 1},
    {Tok::AuditValue, "AuditValue", "AV", 1},
    {Tok::Auth, "Authentication", "AU", 1},
    {Tok::Bothway, "Bothway", "BW", 1},
    {Tok::Brief, "Brief", "BR", 1},
    {Tok::Buffer, "Buffer", "BF", 1},
    {Tok::Ctx, "Context", "C", 1},
    {Tok::ContextAudit, "ContextAudit", "CA", 1},
    {Tok::DigitMap, "DigitMap", "DM", 1},
    {Tok::Disconnected, "Disconnected", "DC", 1},
    {Tok::Delay, "Delay", "DL", 1},
    {Tok::Duration, "Duration", "DR", 1},
    {Tok::Embed, "Embed", "EM", 1},
    {Tok::Emergency, "Emergency", "EG", 1},
    {Tok::EmergencyOff, "EmergencyOff", "EGO", 2},
    {Tok::Error, "Error", "ER", 1},
    {Tok::EventBuffer, "EventBuffer", "EB", 1},
    {Tok::Events, "Events", "E", 1},
    {Tok::Failover, "Failover", "FL", 1},
    {Tok::Forced, "Forced", "FO", 1},
    {Tok::Graceful, "Graceful", "GR", 1},
    {Tok::H221, "H221", "H221", 1},
    {Tok::H223, "H223", "H223", 1},
    {Tok::H226, "H226", "H226", 1},
    {Tok::HandOff, "HandOff", "HO", 1},
    {Tok::ImmAckRequired, "ImmAckRequired", "IA", 1},
    {Tok::Inactive, "Inactive", "IN", 1},
    {Tok::Isolate, "Isolate", "IS", 1},
    {Tok::InSvc, "InService", "IV", 1},
    {Tok::IntByEvent, "IntByEvent", "IBE", 1},
    {Tok::IntBySigDescr, "IntBySigDescr", "IBS", 1},
    {Tok::KeepActive, "KeepActive", "KA", 1},
    {Tok::Local, "Local", "L", 1},
    {Tok::LocalControl, "LocalControl", "O", 1},
    {Tok::LockStep, "LockStep", "SP", 1},
    {Tok::Loopback, "Loopback", "LB", 1},
    {Tok::Media, "Media", "M", 1},
    {Tok::Megacop, "MEGACO", "!", 1},
    {Tok::Method, "Method", "MT", 1},
    {Tok::MgcId, "MgcIdToTry", "MG", 1},
    {Tok::Mode, "Mode", "MO", 1},
    {Tok::Modify, "Modify", "MF", 1},
    {Tok::Modem, "Modem", "MD", 1},
    {Tok::Move, "Move", "MV", 1},
    {Tok::Mtp, "MTP", "MTP", 1},
    {Tok::Mux, "Mux", "MX", 1},
    {Tok::Notify, "Notify", "N", 1},
    {Tok::NotifyCompletion, "NotifyCompletion", "NC", 1},
    {Tok::Nx64k, "Nx64Kservice", "N64", 2},
    {Tok::ObservedEvents, "ObservedEvents", "OE", 1},
    {Tok::Oneway, "Oneway", "OW", 1},
    {Tok::OnOff, "OnOff", "OO", 1},
    {Tok::OtherReason, "OtherReason", "OR", 1},
    {Tok::OutOfSvc, "OutOfService", "OS", 1},
    {Tok::Packages, "Packages", "PG", 1},
    {Tok::Pending, "Pending", "PN", 1},
    {Tok::Priority, "Priority", "PR", 1},
    {Tok::Profile, "Profile", "PF", 1},
    {Tok::Reason, "Reason", "RE", 1},
    {Tok::Recvonly, "ReceiveOnly", "RC", 1},
    {Tok::Reply, "Reply", "P", 1},
    {Tok::Restart, "Restart", "RS", 1},
    {Tok::Remote, "Remote", "R", 1},
    {Tok::ReservedGroup, "ReservedGroup", "RG", 1},
    {Tok::ReservedValue, "ReservedValue", "RV", 1},
    {Tok::Sendonly, "SendOnly", "SO", 1},
    {Tok::Sendrecv, "SendReceive", "SR", 1},
    {Tok::Services, "Services", "SV", 1},
    {Tok::ServiceStates, "ServiceStates", "SI", 1},
    {Tok::ServiceChange, "ServiceChange", "SC", 1},
    {Tok::ServiceChangeAddress, "ServiceChangeAddress", "AD", 1},
    {Tok::SignalList, "SignalList", "SL", 1},
    {Tok::Signals, "Signals", "SG", 1},
    {Tok::SignalType, "SignalType", "SY", 1},
    {Tok::Stats, "Statistics", "SA", 1},
    {Tok::Stream, "Stream", "ST", 1},
    {Tok::Subtract, "Subtract", "S", 1},
    {Tok::SynchIsdn, "SynchISDN", "SN", 1},
    {Tok::TerminationState, "TerminationState", "TS", 1},
    {Tok::Test, "Test", "TE", 1},
    {Tok::TimeOut, "TimeOut", "TO", 1},
    {Tok::Topology, "Topology", "TP", 1},
    {Tok::Trans, "Transaction", "T", 1},
    {Tok::ResponseAck, "TransactionResponseAck", "K", 1},
    {Tok::V18, "V18", "V18", 1},
    {Tok::V22, "V22", "V22", 1},
    {Tok::V22bis, "V22b", "V22b", 1},
    {Tok::V32, "V32", "V32", 1},
    {Tok::V32bis, "V32b", "V32b", 1},
    {Tok::V34, "V34", "V34", 1},
    {Tok::V76, "V76", "V76", 1},
    {Tok::V90, "V90", "V90", 1},
    {Tok::V91, "V91", "V91", 1},
    {Tok::Version, "Version", "V", 1},
};
static_assert(sizeof kKeywords / sizeof kKeywords[0] == static_cast<size_t>(Tok::Count_));

constexpr bool inOrder() {
  for (size_t i = 0; i < static_cast<size_t>(Tok::Count_); ++i)
    if (kKeywords[i].tok != static_cast<Tok>(i)) return false;
  return true;
}
static_assert(inOrder(), "kKeywords must follow the order of Tok");

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

constexpr uint32_t hashOf(std::string_view w) {
  uint32_t h = 2166136261u;
  for (char c : w) h = (h ^ static_cast<uint8_t>(lower(c))) * 16777619u;
  return h;
}

constexpr bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

constexpr size_t kSlots = 512;  // a power of two, over twice the forms
constexpr size_t kLongestKeyword = 22;

struct Slot {
  std::string_view form;
  Tok tok = Tok::None;
};

constexpr std::array<Slot, kSlots> buildTable() {
  std::array<Slot, kSlots> table{};
  for (size_t i = 1; i < static_cast<size_t>(Tok::Count_); ++i) {
    for (std::string_view form : {kKeywords[i].longForm, kKeywords[i].shortForm}) {
      size_t at = hashOf(form) & (kSlots - 1);
      while (table[at].tok != Tok::None && !sameWord(table[at].form, form)) at = (at + 1) & (kSlots - 1);
      table[at] = Slot{form, kKeywords[i].tok};
    }
  }
  return table;
}

constexpr std::array<Slot, kSlots> kTable = buildTable();

}  // namespace

Tok keyword(std::string_view word) {
  if (word.empty() || word.size() > kLongestKeyword) return Tok::None;
  size_t at = hashOf(word) & (kSlots - 1);
  while (kTable[at].tok != Tok::None) {
    if (sameWord(kTable[at].form, word)) return kTable[at].tok;
    at = (at + 1) & (kSlots - 1);
  }
  return Tok::None;
}

std::string_view shortForm(Tok t) { return kKeywords[static_cast<size_t>(t)].shortForm; }

int sinceVersion(Tok t) { return kKeywords[static_cast<size_t>(t)].since; }

}  // namespace mgkit::codec::text
