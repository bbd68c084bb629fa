// NET group: Ethernet links, gateways, IP hosts, RTP sessions and members.
// Objects that others depend on refuse to close while they are in use.
#include "command_entry.h"

namespace dspsim {

namespace {

// Manages the chain of network objects in the module's tables: a gateway or host names a link, an
// RTP session names a host, and a member lives inside its session and names a term. Opening an
// object first looks up the one it builds on, so a caller works from the link upwards. Handlers
// make their checks before they change a table, so a refused command leaves the objects as they
// were. Closing a host looks for sessions that still use it.
constexpr uint32_t kHandleInvalid = cOCTVC1_GENERIC_RC_HANDLE_INVALID;

uint32_t LinkOpen(CommandContext& ctx, const tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD& cmd,
                  tOCTVC1_NET_MSG_ETH_LINK_OPEN_RSP& rsp) {
  Module& m = ctx.module;
  // The module has two Ethernet ports, 0 and 1.
  if (cmd.ulEthPort > 1) return cOCTVC1_GENERIC_RC_ENTRY_INVALID;
  bool busy = false;
  // One link per port: the scan visits each open link, and a single match is enough to set `busy`.
  m.links.ForEach([&](const tOCTVC1_HANDLE&, const Link& l) { busy |= l.port == cmd.ulEthPort; });
  if (busy) return cOCTVC1_NET_RC_ETH_LINK_ETH_PORT_ALREADY_ACTIVE;
  rsp.hEthLink = m.links.Add(Link{cmd.ulEthPort});
  return 0;
}

uint32_t LinkClose(CommandContext& ctx, const tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD& cmd,
                   tOCTVC1_NET_MSG_ETH_LINK_CLOSE_RSP& rsp) {
  return CloseIn(ctx.module.links, cmd.hEthLink, &rsp.hEthLink);
}

// Looks a gateway up by link and address, the pair that identifies it to callers. `*handle` is
// written only on a match; null means there was none.
Gateway* FindGateway(Module& m, const tOCTVC1_HANDLE& link, uint32_t ip, tOCTVC1_HANDLE* handle) {
  Gateway* found = nullptr;
  m.gateways.ForEach([&](const tOCTVC1_HANDLE& h, Gateway& g) {
    // ForEach goes on after a match, so `!found` keeps the first one.
    if (!found && SameHandle(g.link, link) && g.ip == ip) {
      found = &g;
      *handle = h;
    }
  });
  return found;
}

uint32_t GatewayAdd(CommandContext& ctx, const tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CMD& cmd,
                    tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_RSP& rsp) {
  Module& m = ctx.module;
  if (!m.links.Find(cmd.hLink)) return kHandleInvalid;
  // Only IPv4 is taken, which is why the first address word alone is stored and compared.
  if (cmd.IpAddress.ulIpVersion != cOCTDEV_IP_VERSION_ENUM_4)
    return cOCTVC1_NET_RC_GATEWAY_IP_VERSION_INVALID;
  // Needed only as an output argument; for adding, it matters just whether a match exists.
  tOCTVC1_HANDLE existing{};
  // The same address may be added on two different links, but only once on each.
  if (FindGateway(m, cmd.hLink, cmd.IpAddress.aulIpAddress[0], &existing))
    return cOCTVC1_NET_RC_GATEWAY_ALREADY_ADDED;
  m.gateways.Add(Gateway{cmd.hLink, cmd.IpAddress.aulIpAddress[0]});
  // The reply names the link and not the new gateway's handle, so removal has to go by link and
  // address.
  rsp.hLink = cmd.hLink;
  return 0;
}

uint32_t GatewayRemove(CommandContext& ctx, const tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CMD& cmd,
                       tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_RSP& rsp) {
  Module& m = ctx.module;
  // Tested apart from the search, so that an unknown link and an unknown address give different
  // codes.
  if (!m.links.Find(cmd.hLink)) return kHandleInvalid;
  tOCTVC1_HANDLE handle{};
  if (!FindGateway(m, cmd.hLink, cmd.IpAddress.aulIpAddress[0], &handle))
    return cOCTVC1_NET_RC_GATEWAY_NOT_FOUND;
  // The table removes by handle, hence the handle FindGateway passed back.
  m.gateways.Remove(handle);
  rsp.hLink = cmd.hLink;
  return 0;
}

uint32_t HostOpen(CommandContext& ctx, const tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD& cmd,
                  tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_RSP& rsp) {
  Module& m = ctx.module;
  if (!m.links.Find(cmd.hLink)) return kHandleInvalid;
  if (cmd.IpAddress.ulIpVersion != cOCTDEV_IP_VERSION_ENUM_4)
    return cOCTVC1_NET_RC_LOCAL_HOST_IP_VERSION_INVALID;
  // Address and mask are both kept as their first word, which holds the whole IPv4 value.
  rsp.hLocalHost =
      m.hosts.Add(LocalHost{cmd.hLink, cmd.IpAddress.aulIpAddress[0], cmd.NetworkMask.aulIpAddress[0]});
  return 0;
}

uint32_t HostClose(CommandContext& ctx, const tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD& cmd,
                   tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_RSP& rsp) {
  Module& m = ctx.module;
  // An unknown host is reported as not found, here and in SessionOpen, and not with the generic
  // handle code used for links.
  if (!m.hosts.Find(cmd.hLocalHost)) return cOCTVC1_NET_RC_LOCAL_HOST_NOT_FOUND;
  bool in_use = false;
  m.rtp_sessions.ForEach(
      [&](const tOCTVC1_HANDLE&, const RtpSession& s) { in_use |= SameHandle(s.host, cmd.hLocalHost); });
  // A host can be closed once the last session on it is gone, so sessions have to be closed first.
  if (in_use) return cOCTVC1_NET_RC_LOCAL_HOST_ACTIVE_DEPENDENCIES;
  m.hosts.Remove(cmd.hLocalHost);
  rsp.hLocalHost = cmd.hLocalHost;
  return 0;
}

uint32_t SessionOpen(CommandContext& ctx, const tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD& cmd,
                     tOCTVC1_NET_MSG_RTP_SESSION_OPEN_RSP& rsp) {
  Module& m = ctx.module;
  if (!m.hosts.Find(cmd.hLocalHost)) return cOCTVC1_NET_RC_LOCAL_HOST_NOT_FOUND;
  // Comes after the host test, so an unknown host is reported as such even when the table is full.
  // With a limit of 2, the third open session is refused.
  if (m.rtp_sessions.size() >= m.max_rtp_sessions) return cOCTVC1_NET_RC_RTP_SESSION_OPEN_MAX_REACHED;
  RtpSession session;
  session.host = cmd.hLocalHost;
  // A nonzero flag of whatever value counts as enabled.
  session.rtcp = cmd.ulRtcpEnableFlag != 0;
  rsp.hRtpSession = m.rtp_sessions.Add(std::move(session));
  return 0;
}

uint32_t SessionClose(CommandContext& ctx, const tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD& cmd,
                      tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_RSP& rsp) {
  // The members are stored inside the session, so they go with it and need no deactivation first.
  return CloseIn(ctx.module.rtp_sessions, cmd.hRtpSession, &rsp.hRtpSession);
}

// Adds a term to a session as a member. All tests come before the member id is taken, so a refused
// command uses up no id. The remote address and the CNAME lengths are only checked; the member
// keeps the term and its local RTP port.
uint32_t MemberActivate(CommandContext& ctx, const tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD& cmd,
                        tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_RSP& rsp) {
  Module& m = ctx.module;
  RtpSession* session = m.rtp_sessions.Find(cmd.hRtpSession);
  if (!session) return kHandleInvalid;
  if (!m.terms.Find(cmd.hTerm)) return cOCTVC1_NET_RC_RTP_MEMBER_INVALID_DSP_TERM;
  // A term serves one member at a time, so it must be deactivated before it can be used again.
  if (m.TermInMember(cmd.hTerm)) return cOCTVC1_NET_RC_RTP_MEMBER_DSP_TERM_IN_USE;
  if (cmd.ulLocalUdpPortRtp == cmd.ulLocalUdpPortRtcp)
    return cOCTVC1_NET_RC_RTP_MEMBER_LOCAL_UDP_PORT_RTP_RTCP_EQUAL;
  // A CNAME may fill its field completely, since its length is sent along and no terminator is
  // needed.
  if (cmd.ulLocalCnameLength > sizeof cmd.achLocalCname ||
      cmd.ulRemoteCnameLength > sizeof cmd.achRemoteCname)
    return cOCTVC1_NET_RC_RTP_MEMBER_ACTIVATE_CNAME_LENGTH;
  if (cmd.RemoteUdpAddressRtp.IpAddress.ulIpVersion != cOCTDEV_IP_VERSION_ENUM_4)
    return cOCTVC1_NET_RC_RTP_MEMBER_REMOTE_RTP_IP_VERSION;
  // Ids count up within one session and are not handed out again after a deactivation. Two
  // sessions may use the same number, so a member is identified by session and id together.
  uint32_t id = session->next_member_id++;
  session->members[id] = Member{cmd.hTerm, cmd.ulLocalUdpPortRtp};
  rsp.hRtpSession = cmd.hRtpSession;
  rsp.ulLocalMemberId = id;
  return 0;
}

uint32_t MemberDeactivate(CommandContext& ctx, const tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD& cmd,
                          tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_RSP& rsp) {
  RtpSession* session = ctx.module.rtp_sessions.Find(cmd.hRtpSession);
  if (!session) return kHandleInvalid;
  // Erase does the lookup and the removal in one step; a count of 0 means the id is unknown, as on
  // a second deactivation.
  if (session->members.erase(cmd.ulLocalMemberId) == 0) return cOCTVC1_NET_RC_RTP_SESSION_MEMBER_ID;
  rsp.hRtpSession = cmd.hRtpSession;
  rsp.ulLocalMemberId = cmd.ulLocalMemberId;
  return 0;
}

uint32_t SessionStats(CommandContext& ctx, const tOCTVC1_NET_MSG_RTP_SESSION_STATS_CMD& cmd,
                      tOCTVC1_NET_MSG_RTP_SESSION_STATS_RSP& rsp) {
  if (!ctx.module.rtp_sessions.Find(cmd.ObjectGet.hObject)) return kHandleInvalid;
  // Only the request's object selector is filled in. The counters stay zero, because Invoke starts
  // from a zeroed response.
  rsp.ObjectGet = cmd.ObjectGet;
  return 0;
}

uint32_t MemberStats(CommandContext& ctx, const tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD& cmd,
                     tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_RSP& rsp) {
  RtpSession* session = ctx.module.rtp_sessions.Find(cmd.SubObjectIdGet.hObject);
  if (!session) return kHandleInvalid;
  // The member id is looked up in the named session only, so an id from another session does not
  // help. As in SessionStats, the counters stay zero.
  if (session->members.count(cmd.SubObjectIdGet.ulSubObjectId) == 0)
    return cOCTVC1_NET_RC_RTP_SESSION_MEMBER_ID;
  rsp.SubObjectIdGet = cmd.SubObjectIdGet;
  return 0;
}

}  // namespace

// Each command type is tied to its handler here; a handler left out of this list is never reached,
// and its command is answered as an unknown id.
std::vector<CommandEntry> NetCommands() {
  return {
      Bind<tOCTVC1_NET_MSG_ETH_LINK_OPEN_CMD, LinkOpen>(),
      Bind<tOCTVC1_NET_MSG_ETH_LINK_CLOSE_CMD, LinkClose>(),
      Bind<tOCTVC1_NET_MSG_LINK_ADD_GATEWAY_CMD, GatewayAdd>(),
      Bind<tOCTVC1_NET_MSG_LINK_REMOVE_GATEWAY_CMD, GatewayRemove>(),
      Bind<tOCTVC1_NET_MSG_LOCAL_HOST_OPEN_CMD, HostOpen>(),
      Bind<tOCTVC1_NET_MSG_LOCAL_HOST_CLOSE_CMD, HostClose>(),
      Bind<tOCTVC1_NET_MSG_RTP_SESSION_OPEN_CMD, SessionOpen>(),
      Bind<tOCTVC1_NET_MSG_RTP_SESSION_CLOSE_CMD, SessionClose>(),
      Bind<tOCTVC1_NET_MSG_RTP_SESSION_ACTIVATE_MEMBER_CMD, MemberActivate>(),
      Bind<tOCTVC1_NET_MSG_RTP_SESSION_DEACTIVATE_MEMBER_CMD, MemberDeactivate>(),
      Bind<tOCTVC1_NET_MSG_RTP_SESSION_STATS_CMD, SessionStats>(),
      Bind<tOCTVC1_NET_MSG_RTP_SESSION_STATS_MEMBER_LOCAL_CMD, MemberStats>(),
  };
}

}  // namespace dspsim
