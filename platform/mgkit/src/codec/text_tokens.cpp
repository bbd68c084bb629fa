// Keyword table of H.248 text and its case-blind lookup: an open-addressed
// hash table of the folded forms, built at compile time, so that telling a
// keyword from a name costs a probe or two and one comparison.
#include "codec/text_tokens.h"

#include <array>
#include <cstddef>

namespace mgkit::codec::text {

namespace {

// Tells an H.248 keyword from any other word and supplies each keyword's short form and version
// number by token. One list, kKeywords, feeds everything: buildTable() hashes the long and short
// forms into kTable, while buildShortForms() and buildSince() copy columns of it into arrays
// indexed by Tok. All of this is worked out at compile time, and static_asserts stop the build
// when the list breaks a rule the code relies on. At run time keyword() only hashes the word,
// probes kTable and compares, so it takes no lock and needs no set-up call.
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
// Catches a missing or surplus entry. inOrder() looks only at the first Count_ entries, so it
// would not notice one too many.
static_assert(sizeof kKeywords / sizeof kKeywords[0] == static_cast<size_t>(Tok::Count_));

// The position of an entry must be the value of its token, since kShortForms and kSinceVersion are
// filled by position. A new token therefore goes into the enum and this list at the same place.
constexpr bool inOrder() {
  for (size_t i = 0; i < static_cast<size_t>(Tok::Count_); ++i)
    if (kKeywords[i].tok != static_cast<Tok>(i)) return false;
  return true;
}
static_assert(inOrder(), "kKeywords must follow the order of Tok");

// A keyword is made of letters, digits and the "!" of MEGACO; on those,
// c | 0x20 folds the case of a letter and leaves the others as they are.
constexpr bool keywordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!';
}
// Sets bit 0x20: 'A' (0x41) becomes 'a' (0x61), while '7' (0x37) and '!' (0x21) have the bit
// already.
constexpr char fold(char c) { return static_cast<char>(c | 0x20); }

// Length, first and last character tell the keywords well enough apart; a
// word's characters are then compared once, in the slot it lands on.
constexpr size_t hashOf(size_t len, char first, char last) {
  return len * 131 + static_cast<uint8_t>(fold(first)) * 37 + static_cast<uint8_t>(fold(last)) * 7;
}

// The mask kSlots - 1 works only for a power of two. Free slots must remain as well, because a
// probe for an unknown word ends at one; the list gives fewer than 200 forms.
constexpr size_t kSlots = 512;  // a power of two, over twice the forms
// The length of "TransactionResponseAck". A longer keyword needs this raised, or the build fails.
constexpr size_t kLongestKeyword = 22;

// A slot is free while tok is None. folded has no NUL when a form fills it, so len alone says
// where the form ends.
struct Slot {
  char folded[kLongestKeyword] = {};
  size_t len = 0;
  Tok tok = Tok::None;
};

// Leaves tok out: a match means the same spelling, whichever token it belongs to.
constexpr bool sameForm(const Slot& a, const Slot& b) {
  if (a.len != b.len) return false;
  for (size_t i = 0; i < a.len; ++i)
    if (a.folded[i] != b.folded[i]) return false;
  return true;
}

constexpr std::array<Slot, kSlots> buildTable() {
  std::array<Slot, kSlots> table{};
  // Starts at 1 because None has empty forms, for which front() and back() are undefined, and
  // because its token marks a free slot.
  for (size_t i = 1; i < static_cast<size_t>(Tok::Count_); ++i) {
    for (std::string_view form : {kKeywords[i].longForm, kKeywords[i].shortForm}) {
      Slot s{};
      for (char c : form) s.folded[s.len++] = fold(c);
      s.tok = kKeywords[i].tok;
      // Linear probing: a slot held by another form sends this one to the next, wrapping from 511
      // to 0. A keyword without a short form, such as "MTP", comes by twice and lands on its own
      // slot again. Two tokens sharing a form would do the same, and the later one would replace
      // the earlier without any error.
      size_t at = hashOf(form.size(), form.front(), form.back()) & (kSlots - 1);
      while (table[at].tok != Tok::None && !sameForm(table[at], s)) at = (at + 1) & (kSlots - 1);
      table[at] = s;
    }
  }
  return table;
}

constexpr std::array<Slot, kSlots> kTable = buildTable();

// A form with another character, say '-', would enter the table but never be found, as keyword()
// matches keywordChar() characters only. The tests sit in the innermost loop, so the empty forms
// of None pass.
constexpr bool allKeywordChars() {
  for (const Keyword& k : kKeywords)
    for (std::string_view form : {k.longForm, k.shortForm})
      for (char c : form)
        if (!keywordChar(c) || form.size() > kLongestKeyword) return false;
  return true;
}
static_assert(allKeywordChars());

// Keeps the case as listed, unlike kTable. Readers must go by len, since a form that fills text
// has no NUL after it.
constexpr std::array<ShortForm, static_cast<size_t>(Tok::Count_)> buildShortForms() {
  std::array<ShortForm, static_cast<size_t>(Tok::Count_)> forms{};
  for (size_t i = 0; i < forms.size(); ++i) {
    std::string_view s = kKeywords[i].shortForm;
    for (size_t k = 0; k < s.size() && k < sizeof forms[i].text; ++k) forms[i].text[k] = s[k];
    forms[i].len = static_cast<uint8_t>(s.size());
  }
  return forms;
}

// buildShortForms() cuts the text to the room there is but stores the full length; this check
// keeps the two from disagreeing.
constexpr bool shortFormsFit() {
  for (const Keyword& k : kKeywords)
    if (k.shortForm.size() > sizeof(ShortForm::text)) return false;
  return true;
}
static_assert(shortFormsFit());

constexpr std::array<uint8_t, static_cast<size_t>(Tok::Count_)> buildSince() {
  std::array<uint8_t, static_cast<size_t>(Tok::Count_)> since{};
  for (size_t i = 0; i < since.size(); ++i) since[i] = static_cast<uint8_t>(kKeywords[i].since);
  return since;
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern. The initializer is a
// constant expression, so the array is ready before any dynamic initialization runs.
extern const std::array<ShortForm, static_cast<size_t>(Tok::Count_)> kShortForms = buildShortForms();
extern const std::array<uint8_t, static_cast<size_t>(Tok::Count_)> kSinceVersion = buildSince();

// Returns None for an empty, overlong or unknown word. The length test must come first, as front()
// and back() need at least one character.
Tok keyword(std::string_view word) {
  size_t n = word.size();
  if (n == 0 || n > kLongestKeyword) return Tok::None;
  for (size_t at = hashOf(n, word.front(), word.back()) & (kSlots - 1); kTable[at].tok != Tok::None;
       at = (at + 1) & (kSlots - 1)) {
    const Slot& s = kTable[at];
    if (s.len != n) continue;
    // The keywordChar() test matters for control bytes: 0x01 | 0x20 is 0x21, so without it that
    // byte would pass for "!", the short form of MEGACO. A mismatch leaves i below n and the probe
    // moves on.
    size_t i = 0;
    // fold() only on keyword characters: no other character folds onto one.
    while (i < n && keywordChar(word[i]) && fold(word[i]) == s.folded[i]) ++i;
    if (i == n) return s.tok;
  }
  return Tok::None;
}

}  // namespace mgkit::codec::text
