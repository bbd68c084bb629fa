// Requests of the control channel: queries of the modules' tables and of the
// command log, fault injection, module settings and events.
#include "control.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

#include "events.h"
#include "octvc1/octvc1_msg_def.h"
#include "zlq_wire/octvc1_rc_table.h"

namespace dspsim {

// Turns one text request into a query or change of the emulator's state and builds the text of the
// reply. RunControl passes the line to Dispatch, which splits it into words and picks a handler by
// the first one. Handlers read their arguments through small parsers that throw Error on bad
// input; RunControl turns that into the "err" line, and otherwise adds "ok" after the handler's
// data lines. Handlers that change several modules parse their arguments before the first change,
// so a bad value leaves the modules as they were.
const char kControlHelp[] =
    "help                                   this text\n"
    "modules                                one line per module: index, port MACs, cabled ports\n"
    "count <m>                              object counts of module m\n"
    "stats                                  frame counters\n"
    "log [<n>]                              the last n commands received (all when n is absent)\n"
    "log-clear                              forget the command log\n"
    "faults                                 the faults set\n"
    "fault <m|*> <cmd|*> <what> [times <n>] inject: rc <code> | drop | delay <ms> | reject | short <bytes>\n"
    "fault-clear [<m|*> [<cmd|*>]]          remove faults (all when no pattern)\n"
    "set <m|*> firmware <text>              firmware version text\n"
    "set <m|*> tdm-timestamp <n>            TDM timestamp register (0 = broken firmware set-up)\n"
    "set <m|*> licence <n>|endless          feature table length\n"
    "set <m|*> cable <port> up|down         whether a port hears anything\n"
    "set <m|*> max-terms <n>                termination capacity\n"
    "set <m|*> max-rtp-sessions <n>         RTP session capacity\n"
    "event <m> cpu <percent>                send one CPU-usage report now\n"
    "schedule <m|*> cpu <percent> <ms>      send one every <ms>\n"
    "schedule <m|*> off                     stop them\n"
    "file-put <m> <name> <size>             a module file of <size> bytes (byte i = i mod 251)\n"
    "file-size <m> <name>                   size of a module file\n"
    "log-entry <m> <text>                   add an entry to the module's own log\n"
    "<m> is a module index from 0; <cmd> a command id (0x00120028) or name (VSPMP_VOC_MSG_TERM_OPEN);\n"
    "<code> a return code in hex or by name (cOCTVC1_VSPMP_VOC_RC_TERM_MAX_OPEN_REACHED).\n";

namespace {

// Thrown by the parsers and handlers below and caught only in RunControl, so the helpers can
// return plain values instead of a status.
struct Error {
  std::string text;
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The rest of the line after the first `skip` words, as typed.
std::string RestOf(const std::string& line, size_t skip) {
  // Each round skips blanks, then one word, so the spacing inside the remaining text survives:
  // skipping 3 words of "set 0 firmware a  b" gives "a  b" with both spaces. A line with nothing
  // after the skipped words gives an empty string.
  size_t pos = 0;
  for (size_t i = 0; i < skip; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  return pos == std::string::npos ? "" : line.substr(pos);
}

uint32_t Number(const std::string& text, const char* what) {
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old value would make a
  // good number look bad.
  errno = 0;
  // Base 0 takes the base from the prefix: "0x10" is 16, "10" is 10 and "010" is octal 8.
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || errno != 0 || v > 0xFFFFFFFFull)
    throw Error{std::string("bad ") + what + ": " + text};
  return static_cast<uint32_t>(v);
}

// The result refers into the word list, so it is valid only as long as that list is. A handler
// that has called Arg for an index may then use w[i] directly.
const std::string& Arg(const std::vector<std::string>& w, size_t i) {
  if (i >= w.size()) throw Error{"missing argument"};
  return w[i];
}

Module& OneModule(State& state, const std::string& text) {
  Module* m = state.ModuleAt(static_cast<long>(Number(text, "module")));
  if (!m) throw Error{"no module " + text};
  return *m;
}

// "*" = every module.
std::vector<Module*> Modules(State& state, const std::string& text) {
  if (text != "*") return {&OneModule(state, text)};
  std::vector<Module*> all;
  for (Module& m : state.modules) all.push_back(&m);
  return all;
}

uint32_t CommandId(const std::string& text) {
  if (text == "*") return kAnyCommand;
  // Names are tried before numbers. A numeric id found in the message table is replaced by the
  // table's own id; an unknown one is kept as typed, so faults can also be set for commands the
  // table does not have.
  for (uint32_t i = 0; const tOCTVC1_MSG_INFO* info = OctVc1MsgInfoAt(i); ++i)
    if (text == info->pszName) return info->ulCmdId;
  uint32_t id = Number(text, "command");
  const tOCTVC1_MSG_INFO* info = OctVc1MsgInfoFind(id);
  return info ? info->ulCmdId : id;
}

uint32_t ReturnCode(const std::string& text) {
  // A name must match a row exactly; other text has to parse as a number, which need not be in the
  // table.
  for (const octvc1::RcRow& row : octvc1::kRcRows)
    if (text == row.name) return row.value;
  return Number(text, "return code");
}

std::string ModulesReply(State& state) {
  std::string out;
  for (const Module& m : state.modules) {
    // Large enough: with a ten-digit index the line is 65 characters plus the terminator.
    char line[128];
    const Mac& a = m.mac(0);
    const Mac& b = m.mac(1);
    std::snprintf(line, sizeof line,
                  "module %u %02x:%02x:%02x:%02x:%02x:%02x %02x:%02x:%02x:%02x:%02x:%02x cabled %d %d\n",
                  m.index(), a[0], a[1], a[2], a[3], a[4], a[5], b[0], b[1], b[2], b[3], b[4], b[5],
                  m.cabled[0] ? 1 : 0, m.cabled[1] ? 1 : 0);
    out += line;
  }
  return out;
}

// The "sessions" line counts the host and session id pairs for which the dispatcher keeps an
// expected transaction id, not RTP sessions.
std::string CountReply(const Module& m) {
  std::ostringstream out;
  out << "links " << m.links.size() << "\n"
      << "gateways " << m.gateways.size() << "\n"
      << "hosts " << m.hosts.size() << "\n"
      << "forwarders " << m.forwarders.size() << "\n"
      << "terms " << m.terms.size() << "\n"
      << "rtp-sessions " << m.rtp_sessions.size() << "\n"
      << "members " << m.MemberCount() << "\n"
      << "open-files " << m.open_files.size() << "\n"
      << "files " << m.files.size() << "\n"
      << "sessions " << m.expected_tid.size() << "\n"
      << "resets " << m.resets << "\n";
  return out.str();
}

std::string StatsReply(const State& state) {
  const Stats& s = state.stats;
  // The labels and line ends take 79 characters and eight 64-bit counters at most 20 digits each,
  // so the longest text is 239 characters plus the terminator.
  char text[320];
  std::snprintf(text, sizeof text,
                "frames %" PRIu64 "\nmalformed %" PRIu64 "\nignored %" PRIu64 "\nresponses %" PRIu64
                "\nrejects %" PRIu64 "\nevents %" PRIu64 "\nsend-errors %" PRIu64 "\ncommands %" PRIu64 "\n",
                s.frames.load(), s.malformed.load(), s.ignored.load(), s.responses.load(), s.rejects.load(),
                s.events.load(), s.send_errors.load(), state.log.total());
  return text;
}

std::string FaultRequest(State& state, const std::vector<std::string>& w) {
  const std::string& who = Arg(w, 1);
  int module = who == "*" ? kAnyModule : static_cast<int>(OneModule(state, who).index());
  uint32_t cmd = CommandId(Arg(w, 2));
  const std::string& what = Arg(w, 3);
  Fault fault;
  // Index of the first word after the fault and its own argument. In "fault 0 * rc 5 times 2" the
  // rc branch moves it to 5, where "times" stands; for "drop" it stays at 4.
  size_t next = 4;
  if (what == "rc") {
    fault.kind = FaultKind::kReturnCode;
    fault.value = ReturnCode(Arg(w, next++));
  } else if (what == "drop") {
    fault.kind = FaultKind::kNoAnswer;
  } else if (what == "delay") {
    fault.kind = FaultKind::kDelay;
    fault.value = Number(Arg(w, next++), "delay");
  } else if (what == "reject") {
    fault.kind = FaultKind::kReject;
  } else if (what == "short") {
    fault.kind = FaultKind::kShort;
    // The dispatcher limits this length when it applies the fault: it is never less than the
    // message header nor more than the full response.
    fault.value = Number(Arg(w, next++), "length");
  } else {
    throw Error{"unknown fault " + what};
  }
  // Without "times" the fault keeps the default count of its type.
  if (next < w.size()) {
    if (w[next] != "times") throw Error{"expected times, got " + w[next]};
    uint32_t times = Number(Arg(w, next + 1), "times");
    if (times == 0) throw Error{"times must be at least 1"};
    fault.remaining = static_cast<int>(times);
  }
  state.faults.Set(module, cmd, fault);
  return "";
}

std::string FaultClearRequest(State& state, const std::vector<std::string>& w) {
  // A pattern that was not given stays an empty optional, which Clear can tell apart from "*",
  // passed as kAnyModule or kAnyCommand.
  std::optional<int> module;
  std::optional<uint32_t> cmd;
  if (w.size() > 1) module = w[1] == "*" ? kAnyModule : static_cast<int>(OneModule(state, w[1]).index());
  if (w.size() > 2) cmd = CommandId(w[2]);
  state.faults.Clear(module, cmd);
  return "";
}

std::string SetRequest(State& state, const std::vector<std::string>& w, const std::string& line) {
  std::vector<Module*> targets = Modules(state, Arg(w, 1));
  const std::string& what = Arg(w, 2);
  // Holds the parsed change until the whole request has been checked; it then runs once for each
  // target.
  std::function<void(Module&)> apply;
  if (what == "firmware") {
    // Taken from the raw line because the word list has lost the spacing. With no text after the
    // keyword the firmware version becomes empty.
    std::string text = RestOf(line, 3);
    apply = [text](Module& m) { m.firmware = text; };
  } else if (what == "tdm-timestamp") {
    uint32_t v = Number(Arg(w, 3), "value");
    apply = [v](Module& m) { m.tdm_timestamp = v; };
  } else if (what == "licence") {
    uint32_t n = Arg(w, 3) == "endless" ? kEndlessLicence : Number(w[3], "length");
    apply = [n](Module& m) { m.licence_entries = n; };
  } else if (what == "cable") {
    uint32_t port = Number(Arg(w, 3), "port");
    // The port is used as an index into the module's two cable flags, so it is checked before the
    // change is built.
    if (port > 1) throw Error{"port is 0 or 1"};
    const std::string& state_text = Arg(w, 4);
    if (state_text != "up" && state_text != "down") throw Error{"cable is up or down"};
    bool up = state_text == "up";
    apply = [port, up](Module& m) { m.cabled[port] = up; };
  } else if (what == "max-terms") {
    // TermOpen compares this with the current table size and nothing is closed here: lowering it
    // to 3 while 5 terminations are open refuses new ones until fewer than 3 remain.
    uint32_t n = Number(Arg(w, 3), "count");
    apply = [n](Module& m) { m.max_terms = n; };
  } else if (what == "max-rtp-sessions") {
    uint32_t n = Number(Arg(w, 3), "count");
    apply = [n](Module& m) { m.max_rtp_sessions = n; };
  } else {
    throw Error{"unknown setting " + what};
  }
  for (Module* m : targets) apply(*m);
  return "";
}

// Accepts 0 to 100, both ends included.
uint32_t Percent(const std::string& text) {
  uint32_t p = Number(text, "percent");
  if (p > 100) throw Error{"percent above 100"};
  return p;
}

std::string EventRequest(State& state, const std::vector<std::string>& w) {
  Module& m = OneModule(state, Arg(w, 1));
  if (Arg(w, 2) != "cpu") throw Error{"unknown event " + w[2]};
  std::string why;
  // A report that could not be sent becomes the "err" reply, with the sender's reason as its text.
  if (!SendCpuReport(state, m, Percent(Arg(w, 3)), &why)) throw Error{why};
  return "";
}

std::string ScheduleRequest(State& state, const std::vector<std::string>& w) {
  std::vector<Module*> targets = Modules(state, Arg(w, 1));
  // Tested before the other arguments are read, since "off" takes no percentage or period.
  if (Arg(w, 2) == "off") {
    for (Module* m : targets) StopCpuReports(state, m->index());
    return "";
  }
  if (w[2] != "cpu") throw Error{"unknown event " + w[2]};
  uint32_t percent = Percent(Arg(w, 3));
  uint32_t period = Number(Arg(w, 4), "period");
  if (period == 0) throw Error{"period must be at least 1 ms"};
  for (Module* m : targets) ScheduleCpuReports(state, m->index(), percent, period);
  return "";
}

std::string FilePutRequest(State& state, const std::vector<std::string>& w) {
  Module& m = OneModule(state, Arg(w, 1));
  const std::string& name = Arg(w, 2);
  uint32_t size = Number(Arg(w, 3), "size");
  // The limit is 67108864 bytes, itself still accepted, and is checked before the buffer is
  // allocated.
  if (size > (64u << 20)) throw Error{"file too large"};
  std::vector<uint8_t> data(size);
  // The pattern repeats every 251 bytes, so neighbouring 256-byte blocks differ: byte 0 is 0, byte
  // 256 is 5 and byte 512 is 10.
  for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i % 251);
  // A file that already has this name is replaced.
  m.files[name] = std::move(data);
  return "";
}

std::string FileSizeRequest(State& state, const std::vector<std::string>& w) {
  Module& m = OneModule(state, Arg(w, 1));
  auto it = m.files.find(Arg(w, 2));
  if (it == m.files.end()) throw Error{"no file " + w[2]};
  return "size " + std::to_string(it->second.size()) + "\n";
}

std::string LogEntryRequest(State& state, const std::vector<std::string>& w, const std::string& line) {
  Module& m = OneModule(state, Arg(w, 1));
  // Numbering continues from the last entry and starts at 1 in an empty log. After an entry with
  // seq 7 the new one gets seq 8 and 80 as its second field.
  uint32_t seq = m.log.empty() ? 1 : m.log.back().seq + 1;
  m.log.push_back(LogEntry{seq, seq * 10, RestOf(line, 2)});
  return "";
}

std::string Dispatch(State& state, const std::string& line) {
  std::vector<std::string> w = Words(line);
  // A blank line is an error rather than being skipped, so the client still gets a closing line
  // for it.
  if (w.empty()) throw Error{"empty request"};
  const std::string& verb = w[0];
  if (verb == "help") return kControlHelp;
  if (verb == "modules") return ModulesReply(state);
  if (verb == "count") return CountReply(OneModule(state, Arg(w, 1)));
  if (verb == "stats") return StatsReply(state);
  // An absent count is passed as 0, so "log 0" gives the same reply as "log".
  if (verb == "log") return state.log.Tail(w.size() > 1 ? Number(w[1], "count") : 0);
  if (verb == "log-clear") {
    state.log.Clear();
    return "";
  }
  if (verb == "faults") return state.faults.Describe();
  if (verb == "fault") return FaultRequest(state, w);
  if (verb == "fault-clear") return FaultClearRequest(state, w);
  if (verb == "set") return SetRequest(state, w, line);
  if (verb == "event") return EventRequest(state, w);
  if (verb == "schedule") return ScheduleRequest(state, w);
  if (verb == "file-put") return FilePutRequest(state, w);
  if (verb == "file-size") return FileSizeRequest(state, w);
  if (verb == "log-entry") return LogEntryRequest(state, w, line);
  throw Error{"unknown request " + verb};
}

}  // namespace

// Only Error becomes an "err" line; an exception of another type, such as a failed allocation,
// passes on to the caller. A failed request returns no data lines, because the handler's text is
// lost with the throw.
std::string RunControl(State& state, const std::string& line) {
  try {
    return Dispatch(state, line) + "ok\n";
  } catch (const Error& e) {
    return "err " + e.text + "\n";
  }
}

}  // namespace dspsim
