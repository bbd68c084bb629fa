// Keyword table of H.248 text and its case-blind lookup: a perfect hash of
// the folded forms, built at compile time, so that telling a keyword from a
// name costs one slot and one comparison.
#include "h248/codec/text_tokens.h"

#include <array>
#include <cstddef>
#include <cstring>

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

// A keyword is made of letters, digits and the "!" of MEGACO; on those,
// c | 0x20 folds the case of a letter and leaves the others as they are.
constexpr bool keywordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!';
}
constexpr char fold(char c) { return static_cast<char>(c | 0x20); }

constexpr size_t kLongestKeyword = 22;

// A word's length and its first two and last two characters, folded: no
// two keyword forms share them. A word of one character counts it twice.
constexpr uint64_t keyOf(std::string_view w) {
  size_t n = w.size();
  auto f = [](char c) { return static_cast<uint64_t>(static_cast<uint8_t>(fold(c))); };
  return f(w[0]) | f(w[n > 1 ? 1 : 0]) << 8 | f(w[n > 1 ? n - 2 : 0]) << 16 | f(w[n - 1]) << 24 |
         static_cast<uint64_t>(n) << 32;
}

// A perfect hash of the keys onto kIndexBits bits: a multiplier found at
// compile time under which no two forms meet, so that a lookup is one slot.
constexpr int kIndexBits = 12;  // found within a few dozen tries, inside every compiler's constexpr budget
constexpr size_t kIndexSlots = size_t{1} << kIndexBits;
constexpr size_t slotOf(uint64_t key, uint64_t mul) {
  return static_cast<size_t>((key * mul) >> (64 - kIndexBits));
}

// Room for the folded form and a word's worth after it, so that a form is
// compared eight bytes at a time.
constexpr size_t kFormRoom = kLongestKeyword + 8;

struct Form {
  char folded[kFormRoom] = {};
  size_t len = 0;
  Tok tok = Tok::None;
};
constexpr size_t kMaxForms = 2 * static_cast<size_t>(Tok::Count_);

struct Forms {
  std::array<Form, kMaxForms> form{};
  std::array<uint64_t, kMaxForms> key{};
  size_t count = 0;
};

constexpr Forms buildForms() {
  Forms f{};
  for (size_t i = 1; i < static_cast<size_t>(Tok::Count_); ++i) {
    for (std::string_view s : {kKeywords[i].longForm, kKeywords[i].shortForm}) {
      bool known = false;
      for (size_t k = 0; k < f.count; ++k)
        if (f.key[k] == keyOf(s) && f.form[k].tok == kKeywords[i].tok) known = true;
      if (known) continue;  // a keyword without a short form
      Form& form = f.form[f.count];
      for (char ch : s) form.folded[form.len++] = fold(ch);
      form.tok = kKeywords[i].tok;
      f.key[f.count++] = keyOf(s);
    }
  }
  return f;
}
constexpr Forms kForms = buildForms();

constexpr uint64_t findMultiplier() {
  for (uint64_t m = 1; m < 100000; m += 2) {
    uint64_t mul = (m * 0x9E3779B97F4A7C15u) | 1;
    std::array<bool, kIndexSlots> used{};
    bool clash = false;
    for (size_t k = 0; k < kForms.count && !clash; ++k) {
      size_t at = slotOf(kForms.key[k], mul);
      clash = used[at];
      used[at] = true;
    }
    if (!clash) return mul;
  }
  return 0;
}
constexpr uint64_t kMultiplier = findMultiplier();
static_assert(kMultiplier != 0, "no perfect hash of the keywords: widen kIndexBits");

// Slot to form number + 1; 0 for none.
constexpr std::array<uint8_t, kIndexSlots> buildIndex() {
  std::array<uint8_t, kIndexSlots> index{};
  for (size_t k = 0; k < kForms.count; ++k)
    index[slotOf(kForms.key[k], kMultiplier)] = static_cast<uint8_t>(k + 1);
  return index;
}
constexpr std::array<uint8_t, kIndexSlots> kIndex = buildIndex();
static_assert(kForms.count < 255);

constexpr bool allKeywordChars() {
  for (const Keyword& k : kKeywords)
    for (std::string_view form : {k.longForm, k.shortForm})
      for (char c : form)
        if (!keywordChar(c) || form.size() > kLongestKeyword) return false;
  return true;
}
static_assert(allKeywordChars());

constexpr std::array<ShortForm, kShortFormSlots> buildShortForms() {
  std::array<ShortForm, kShortFormSlots> forms{};
  for (size_t i = 0; i < static_cast<size_t>(Tok::Count_); ++i) {
    std::string_view s = kKeywords[i].shortForm;
    for (size_t k = 0; k < s.size() && k < sizeof forms[i].text; ++k) forms[i].text[k] = s[k];
    forms[i].len = static_cast<uint8_t>(s.size());
  }
  return forms;
}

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

extern const std::array<ShortForm, kShortFormSlots> kShortForms = buildShortForms();
extern const std::array<uint8_t, static_cast<size_t>(Tok::Count_)> kSinceVersion = buildSince();

namespace {

uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
uint32_t load4(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether word (of f.len bytes), folded, is f's form: eight or four bytes
// at a time, the last load ending where the word ends (it may overlap the
// one before), so that nothing past the word is read.
bool sameFolded(const char* word, const Form& f) {
  const size_t n = f.len;
  constexpr uint64_t kFold8 = 0x2020202020202020u;
  constexpr uint32_t kFold4 = 0x20202020u;
  if (n >= 8) {
    size_t i = 0;
    for (; i + 8 < n; i += 8)
      if ((load8(word + i) | kFold8) != load8(f.folded + i)) return false;
    return (load8(word + n - 8) | kFold8) == load8(f.folded + n - 8);
  }
  if (n >= 4) return (load4(word) | kFold4) == load4(f.folded) && (load4(word + n - 4) | kFold4) == load4(f.folded + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (fold(word[i]) != f.folded[i]) return false;
  return true;
}

// keyOf at run time: two loads of two bytes, folded together.
uint64_t runKeyOf(const char* w, size_t n) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the loads below put the first byte lowest");
  uint16_t head, tail;
  if (n > 1) {
    std::memcpy(&head, w, sizeof head);
    std::memcpy(&tail, w + n - 2, sizeof tail);
  } else {
    head = tail = static_cast<uint16_t>(static_cast<uint8_t>(w[0]) * 0x0101u);
  }
  return ((static_cast<uint64_t>(tail) << 16 | head) | 0x20202020u) | static_cast<uint64_t>(n) << 32;
}

}  // namespace

Tok keyword(std::string_view word) {
  size_t n = word.size();
  if (n == 0 || n > kLongestKeyword) return Tok::None;
  uint8_t at = kIndex[slotOf(runKeyOf(word.data(), n), kMultiplier)];
  if (at == 0) return Tok::None;
  const Form& f = kForms.form[at - 1];
  if (f.len != n) return Tok::None;
  // No SafeChar but a keyword character folds onto a keyword character
  // (c | 0x20 on each byte, as fold does).
  return sameFolded(word.data(), f) ? f.tok : Tok::None;
}

}  // namespace mgkit::codec::text
