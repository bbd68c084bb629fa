// Raw-Ethernet and loopback transports of the packet API.
#include <arpa/inet.h>
#include <errno.h>
#include <linux/if_ether.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "eth_adapters.h"
#include "eth_filter.h"
#include "octtransapi_eth.h"
#include "zlq_wire/scoped_fd.h"
#include "trans_eth_socket.h"

namespace {

using Record = tTRANSAPI_ETH_SOCKET_S;
// Sizes the fixed descriptor array in OctTransApiEthSelect, which refuses a larger handle count
// instead of allocating.
constexpr size_t kMaxSelectHandles = 16;
// Room for a burst of a few thousand small frames that arrive while the
// receiver is busy; the kernel charges only what is queued.
constexpr int kRecvBufferBytes = 4 << 20;

using octvc1::ScopedFd;

// The cast checks nothing and passes null through, so each entry point tests the result before
// using it.
Record* AsRecord(tPOCT_VOID handle) { return static_cast<Record*>(handle); }

}  // namespace

namespace octvc1::eth {

// Works only on a raw transport, because the ether type and control protocol that open stored in
// the record are needed to rebuild the program. An empty list goes back to the same filter that
// open installed.
int FilterSources(tPOCT_VOID transport, const std::vector<MacBytes>& sources) {
  Record* record = AsRecord(transport);
  if (record == nullptr || record->ulType != EthTransportType::kRaw || sources.size() > kMaxFilterSources)
    return -1;
  const auto& raw = record->Data.Raw;
  // The kernel swaps the old program for the new one in one step.
  auto attach = [&](sock_fprog program) {
    // The kernel copies the instructions during the call, so the program's memory only has to last
    // until setsockopt returns.
    return setsockopt(raw.iSocket, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0 ? 0 : -1;
  };
  if (sources.empty()) return attach(MakeOctvc1Filter(raw.usEtherType, raw.ulCtrlProtoType).Program());
  std::vector<sock_filter> code = MakeOctvc1SourceFilter(raw.usEtherType, raw.ulCtrlProtoType, sources);
  return attach(sock_fprog{static_cast<unsigned short>(code.size()), code.data()});
}

}  // namespace octvc1::eth

extern "C" {

// The index counts adapters from 0 in scan order. An index past the last adapter gives -1 and
// leaves the output untouched.
tOCT_INT32 OctTransApiEthGetLocalMac(tPOCT_VOID, tOCT_UINT32 f_uiIndex, tOCTDEV_MAC_ADDRESS* f_pMacAddress) {
  if (f_pMacAddress == nullptr) return -1;
  ScopedFd sock(octvc1::eth::OpenQuietPacketSocket());
  if (sock.get() < 0) return -1;
  tOCT_UINT32 seen = 0;
  int found = octvc1::eth::ScanAdapters(sock.get(), [&](int, const uint8_t* mac) {
    // The callback counts as it goes: for index 2 it declines the adapters seen as 0 and 1, then
    // copies the address of the third.
    if (seen++ != f_uiIndex) return false;
    std::memcpy(f_pMacAddress->abyMacAddress, mac, 6);
    return true;
  });
  return found >= 0 ? 0 : -1;
}

// Finds the adapter by its MAC address, then filters, binds and fills in the record. Until the
// end, the socket and record belong to scoped owners, so every early return releases both, and the
// caller's handle is written only on success.
tOCT_INT32 OctTransApiEthOpen(tPOCT_VOID, tPOCT_VOID f_pLocalContext, tPOCT_VOID* f_phTransport) {
  const auto* parms = static_cast<const tOCTTRANSAPI_ETH_OPEN*>(f_pLocalContext);
  if (parms == nullptr || f_phTransport == nullptr) return -1;
  auto record = std::unique_ptr<Record>(new (std::nothrow) Record);
  if (!record) return -1;
  ScopedFd sock(octvc1::eth::OpenQuietPacketSocket());
  if (sock.get() < 0) return -1;
  int ifindex = octvc1::eth::ScanAdapters(sock.get(), [&](int, const uint8_t* mac) {
    return std::memcmp(mac, parms->MacAddress.abyMacAddress, 6) == 0;
  });
  if (ifindex < 0) return -1;

  // Filter first, bind with the protocol after: the socket never holds a
  // frame the filter would have refused.
  octvc1::eth::SocketFilter filter =
      octvc1::eth::MakeOctvc1Filter(parms->usEtherType, parms->ulCtrlProtoType);
  sock_fprog program = filter.Program();
  if (setsockopt(sock.get(), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) return -1;

  // Past the system's ceiling when privileged enough, else up to it.
  if (setsockopt(sock.get(), SOL_SOCKET, SO_RCVBUFFORCE, &kRecvBufferBytes, sizeof kRecvBufferBytes) != 0)
    setsockopt(sock.get(), SOL_SOCKET, SO_RCVBUF, &kRecvBufferBytes, sizeof kRecvBufferBytes);

  // Filled in place in the record because it serves twice: as the bind address here and as the
  // destination of each later send.
  sockaddr_ll& link = record->Data.Raw.SocketLink;
  link.sll_family = AF_PACKET;
  // Binding admits every protocol in network byte order; choosing among ether types is left to the
  // attached filter.
  link.sll_protocol = htons(ETH_P_ALL);
  link.sll_ifindex = ifindex;
  link.sll_hatype = ARPHRD_ETHER;
  link.sll_pkttype = PACKET_OTHERHOST;
  link.sll_halen = 6;
  if (bind(sock.get(), reinterpret_cast<const sockaddr*>(&link), sizeof link) != 0) return -1;

  record->ulType = EthTransportType::kRaw;
  record->Data.Raw.usEtherType = parms->usEtherType;
  record->Data.Raw.ulCtrlProtoType = parms->ulCtrlProtoType;
  // Ownership of the descriptor moves to the record here. No step after this can fail, so it
  // cannot be left without an owner.
  record->Data.Raw.iSocket = sock.release();
  record->Data.iSelectableSocket = record->Data.Raw.iSocket;
  *f_phTransport = record.release();
  return 0;
}

// Sends go into one end of a local datagram pair and reads come out of the other, so message
// boundaries are kept. The record is allocated before the pair, which leaves no descriptors to
// close if memory runs out.
tOCT_INT32 OctTransApiEthLoopbackOpen(tPOCT_VOID, tPOCT_VOID* f_phTransport) {
  if (f_phTransport == nullptr) return -1;
  auto record = std::unique_ptr<Record>(new (std::nothrow) Record);
  if (!record) return -1;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  record->ulType = EthTransportType::kLoopback;
  record->Data.Loopback.iReadSocket = pair[0];
  record->Data.Loopback.iWriteSocket = pair[1];
  record->Data.iSelectableSocket = pair[0];
  *f_phTransport = record.release();
  return 0;
}

// On success the handle is dead and must not be used again. iSelectableSocket is not closed
// separately, since it only repeats a descriptor closed here.
tOCT_INT32 OctTransApiEthClose(tPOCT_VOID f_hTransport) {
  Record* record = AsRecord(f_hTransport);
  if (record == nullptr) return -1;
  switch (record->ulType) {
    case EthTransportType::kRaw:
      close(record->Data.Raw.iSocket);
      break;
    case EthTransportType::kLoopback:
      close(record->Data.Loopback.iReadSocket);
      close(record->Data.Loopback.iWriteSocket);
      break;
    default:
      return -1;
  }
  // Taken over only after the switch, so an unknown type returns -1 without freeing memory that
  // may not be a record.
  std::unique_ptr<Record> owned(record);
  return 0;
}

tOCT_INT32 OctTransApiEthSend(tPOCT_VOID f_hTransport, tPOCT_VOID, const tOCT_UINT8* f_pBuffer,
                              tOCT_UINT32 f_ulBufferLength) {
  Record* record = AsRecord(f_hTransport);
  if (record == nullptr || f_pBuffer == nullptr) return -1;
  // Stays -1 for a type that matches neither branch, which makes the call fail.
  ssize_t sent = -1;
  if (record->ulType == EthTransportType::kRaw) {
    const sockaddr_ll& link = record->Data.Raw.SocketLink;
    sent = sendto(record->Data.Raw.iSocket, f_pBuffer, f_ulBufferLength, 0,
                  reinterpret_cast<const sockaddr*>(&link), sizeof link);
  } else if (record->ulType == EthTransportType::kLoopback) {
    // Never blocks: a full wake-up queue already guarantees a wake-up.
    sent = send(record->Data.Loopback.iWriteSocket, f_pBuffer, f_ulBufferLength, MSG_DONTWAIT);
  }
  return sent < 0 ? -1 : static_cast<tOCT_INT32>(sent);
}

// Returns the number of bytes stored. A frame longer than the buffer is cut to fit and its
// remainder is lost. The loopback branch does not touch LastSender.
tOCT_INT32 OctTransApiEthRecv(tPOCT_VOID f_hTransport, tOCT_UINT32, tOCT_UINT8* f_pBuffer,
                              tOCT_UINT32 f_ulMaxBufferLength) {
  Record* record = AsRecord(f_hTransport);
  if (record == nullptr || f_pBuffer == nullptr) return -1;
  ssize_t got = -1;
  if (record->ulType == EthTransportType::kRaw) {
    sockaddr_ll& from = record->Data.Raw.LastSender;
    socklen_t from_len = sizeof from;
    got = recvfrom(record->Data.Raw.iSocket, f_pBuffer, f_ulMaxBufferLength, 0,
                   reinterpret_cast<sockaddr*>(&from), &from_len);
  } else if (record->ulType == EthTransportType::kLoopback) {
    got = recv(record->Data.Loopback.iReadSocket, f_pBuffer, f_ulMaxBufferLength, 0);
  }
  return got < 0 ? -1 : static_cast<tOCT_INT32>(got);
}

// Returns how many handles are ready, 0 on timeout, and sets a 0 or 1 state at the same index as
// each handle. A null handle fails the call before any state is written.
tOCT_INT32 OctTransApiEthSelect(tPOCT_VOID, tOCT_UINT32 f_ulTimeoutMs, tOCT_UINT32 f_ulTransportCnt,
                                tPOCT_VOID* f_ahTransport, tOCT_UINT32* f_aulState) {
  if (f_ahTransport == nullptr || f_aulState == nullptr || f_ulTransportCnt > kMaxSelectHandles) return -1;
  // poll, not select: descriptors above FD_SETSIZE are fine here.
  std::array<pollfd, kMaxSelectHandles> fds{};
  for (tOCT_UINT32 i = 0; i < f_ulTransportCnt; ++i) {
    Record* record = AsRecord(f_ahTransport[i]);
    if (record == nullptr) return -1;
    fds[i].fd = record->Data.iSelectableSocket;
    fds[i].events = POLLIN;
  }
  // All ones means wait forever. Other values above INT_MAX are clamped, because 0x80000000 would
  // otherwise turn negative and poll would also wait forever; 1500 passes unchanged.
  int timeout = f_ulTimeoutMs == 0xFFFFFFFFu                        ? -1
                : f_ulTimeoutMs > static_cast<tOCT_UINT32>(INT_MAX) ? INT_MAX
                                                                    : static_cast<int>(f_ulTimeoutMs);
  int ready = poll(fds.data(), f_ulTransportCnt, timeout);
  // A signal counts as nothing ready, so the call can return 0 before the timeout has passed.
  if (ready < 0 && errno == EINTR) ready = 0;
  // Errors and hang-ups count as ready so that the caller's next read meets them. If poll failed,
  // every state is set to 0 before -1 is returned.
  for (tOCT_UINT32 i = 0; i < f_ulTransportCnt; ++i)
    f_aulState[i] = (ready > 0 && (fds[i].revents & (POLLIN | POLLERR | POLLHUP))) ? 1 : 0;
  return ready < 0 ? -1 : ready;
}

// The descriptor still belongs to the transport, so the caller may wait on it but must not close
// it. For loopback it is the read end.
tOCT_INT32 OctTransApiEthGetPrimitiveHandle(tPOCT_VOID f_hTransport) {
  Record* record = AsRecord(f_hTransport);
  if (record == nullptr) return -1;
  switch (record->ulType) {
    case EthTransportType::kRaw:
    case EthTransportType::kLoopback:
      return record->Data.iSelectableSocket;
  }
  return -1;
}

}  // extern "C"
