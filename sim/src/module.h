// One emulated module: its two Ethernet ports, the sessions it has seen, the
// objects the host has opened on it, its files, its log, and the settings
// that tests change (firmware text, registers, feature table).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "object_table.h"
#include "octvc1/oct_types.h"

namespace dspsim {

using Mac = std::array<uint8_t, 6>;

inline constexpr char kDefaultFirmware[] = "01.04.08-B7-PR";
inline constexpr uint32_t kEndlessLicence = 0xFFFFFFFFu;

struct Link {
  uint32_t port = 0;
};
struct Gateway {
  tOCTVC1_HANDLE link{};
  uint32_t ip = 0;
};
struct LocalHost {
  tOCTVC1_HANDLE link{};
  uint32_t ip = 0;
  uint32_t netmask = 0;
};
struct Forwarder {
  Mac dest{};  // where forwarded frames (events) go: the host
  Mac src{};   // the module port they leave from
  uint32_t fifo_id = 0;
};
struct Term {
  uint32_t profile = 0;
  uint32_t vocoder = 0;
  bool connected = false;
  tOCTVC1_HANDLE peer{};
};
struct Member {
  tOCTVC1_HANDLE term{};
  uint32_t local_rtp_port = 0;
};
struct RtpSession {
  tOCTVC1_HANDLE host{};
  bool rtcp = false;
  std::map<uint32_t, Member> members;  // by member id
  uint32_t next_member_id = 1;
};
struct OpenFile {
  std::string name;
  uint32_t mode = 0;  // 1 read, 2 write
  size_t offset = 0;
};
struct LogEntry {
  uint32_t seq = 0;
  uint32_t timestamp = 0;
  std::string text;
};
struct EventConfig {
  uint32_t mask = 0;
  uint32_t user_event_id = 0;
  tOCTVC1_HANDLE dest_obj{};
  uint32_t dest_port = 0;
  uint32_t dest_fifo = 0;
};

class Module {
 public:
  Module(unsigned index, const Mac& port0, const Mac& port1);

  unsigned index() const { return index_; }
  const Mac& mac(unsigned port) const { return macs_[port]; }
  // The port whose MAC this is, or -1.
  int PortOf(const uint8_t* mac) const;

  // Settings (control channel).
  std::array<bool, 2> cabled{{true, true}};
  std::string firmware = kDefaultFirmware;
  uint32_t tdm_timestamp = 0x00C0FFEE;
  uint32_t licence_entries = 8;  // kEndlessLicence: every answer says "more"
  size_t max_terms = 1024;       // beyond: the capacity code
  size_t max_rtp_sessions = 1024;
  uint32_t cpu_percent = 10;  // the load it reports

  // Seen from the wire.
  Mac last_host{};         // the last host MAC that sent a command
  unsigned last_port = 0;  // the port it came in on
  // The next transaction id of each session, by host and session id: two
  // hosts may well number their sessions alike.
  std::map<std::pair<Mac, uint32_t>, uint32_t> expected_tid;

  // Object tables.
  ObjectTable<Link> links;
  ObjectTable<Gateway> gateways;
  ObjectTable<LocalHost> hosts;
  ObjectTable<Forwarder> forwarders;
  ObjectTable<Term> terms;
  ObjectTable<RtpSession> rtp_sessions;
  std::map<uint32_t, OpenFile> open_files;  // by one-word file handle
  uint32_t next_file_handle = 0x46000001u;
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<LogEntry> log;  // oldest first
  size_t log_cursor = 0;      // entries already read, counted from the newest
  EventConfig events;
  uint32_t cpu_high = 0, cpu_low = 0;
  std::array<uint32_t, 5> profile_pcm_law{};
  uint32_t resets = 0;

  size_t MemberCount() const;
  // True when an RTP member is bound to this termination.
  bool TermInMember(const tOCTVC1_HANDLE& term) const;
  // What a reset drops: every object, open file and session; files and the
  // log survive (they are in flash).
  void DropObjects();

 private:
  unsigned index_;
  std::array<Mac, 2> macs_;
};

}  // namespace dspsim
