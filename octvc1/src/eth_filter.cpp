// Builds the classic packet filter of the raw transport.
#include "eth_filter.h"

#include "octtransapi_eth.h"

namespace octvc1::eth {

namespace {
// Builds the classic BPF programs that decide which received frames the raw socket keeps. Both
// builders test the EtherType and, unless any protocol is wanted, the control protocol bits; the
// second also limits the source address. Jump distances count from the instruction after the jump,
// so adding or moving an instruction means adjusting the jumps across it.
constexpr uint32_t kAccept = 0xFFFFFFFFu;  // keep the whole frame
constexpr uint32_t kDrop = 0;
constexpr uint32_t kEtherTypeOffset = 12;
constexpr uint32_t kCtlProtoByteOffset = 16;
// Selects bits 3 to 6, so the wanted type is shifted left by 3 before comparing: type 2 is matched
// as 0x10.
constexpr uint32_t kCtlProtoByteMask = 0x78;
constexpr uint32_t kSourceMacOffset = 6;
constexpr uint32_t kBridgedByteOffset = 14;
constexpr uint32_t kBridgedMark = 0x12;
}  // namespace

SocketFilter MakeOctvc1Filter(uint16_t ether_type, uint32_t ctrl_proto_type) {
  SocketFilter f;
  if (ctrl_proto_type == cOCTTRANSAPI_ETH_CTRL_PROTO_ANY) {
    f.code[0] = BPF_STMT(BPF_LD | BPF_H | BPF_ABS, kEtherTypeOffset);
    f.code[1] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ether_type, 0, 1);
    f.code[2] = BPF_STMT(BPF_RET | BPF_K, kAccept);
    f.code[3] = BPF_STMT(BPF_RET | BPF_K, kDrop);
    f.len = 4;
    return f;
  }
  f.code[0] = BPF_STMT(BPF_LD | BPF_H | BPF_ABS, kEtherTypeOffset);
  // On a mismatch it skips 4 instructions, from index 2 to the drop at index 6.
  f.code[1] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ether_type, 0, 4);
  f.code[2] = BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kCtlProtoByteOffset);
  f.code[3] = BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kCtlProtoByteMask);
  f.code[4] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ctrl_proto_type << 3, 0, 1);
  f.code[5] = BPF_STMT(BPF_RET | BPF_K, kAccept);
  f.code[6] = BPF_STMT(BPF_RET | BPF_K, kDrop);
  f.len = 7;
  return f;
}

std::vector<sock_filter> MakeOctvc1SourceFilter(uint16_t ether_type, uint32_t ctrl_proto_type,
                                                const std::vector<MacBytes>& sources) {
  // Jumps to the closing drop / accept are patched once the length is known.
  std::vector<sock_filter> code;
  std::vector<size_t> to_drop, to_accept;
  code.push_back(BPF_STMT(BPF_LD | BPF_H | BPF_ABS, kEtherTypeOffset));
  to_drop.push_back(code.size());
  code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ether_type, 0, 0));
  if (ctrl_proto_type != cOCTTRANSAPI_ETH_CTRL_PROTO_ANY) {
    code.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kCtlProtoByteOffset));
    code.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kCtlProtoByteMask));
    to_drop.push_back(code.size());
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ctrl_proto_type << 3, 0, 0));
  }
  // A frame carrying the bridged mark is accepted whatever its source address, so this test comes
  // before the address list.
  code.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kBridgedByteOffset));
  to_accept.push_back(code.size());
  code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kBridgedMark, 0, 0));
  // Each source takes four instructions, comparing the address as a 32-bit and a 16-bit part. For
  // 02:00:00:00:01:05, high is 0x02000000 and low is 0x0105. A wrong high part skips 2, landing on
  // the next source or on the drop.
  for (const MacBytes& mac : sources) {
    uint32_t high = uint32_t{mac[0]} << 24 | uint32_t{mac[1]} << 16 | uint32_t{mac[2]} << 8 | mac[3];
    uint32_t low = uint32_t{mac[4]} << 8 | mac[5];
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kSourceMacOffset));
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, high, 0, 2));
    code.push_back(BPF_STMT(BPF_LD | BPF_H | BPF_ABS, kSourceMacOffset + 4));
    to_accept.push_back(code.size());
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, 0, 0));
  }
  // The drop directly follows the last source, so a frame that matched none falls into it. With no
  // sources, only bridged frames pass.
  const size_t drop_at = code.size();
  code.push_back(BPF_STMT(BPF_RET | BPF_K, kDrop));
  const size_t accept_at = code.size();
  code.push_back(BPF_STMT(BPF_RET | BPF_K, kAccept));
  // With one source and any protocol, drop is at 8 and accept at 9: the EtherType jump at 1 gets
  // jf 6, and the address jump at 7 gets jt 1.
  for (size_t i : to_drop) code[i].jf = static_cast<uint8_t>(drop_at - i - 1);
  for (size_t i : to_accept) code[i].jt = static_cast<uint8_t>(accept_at - i - 1);
  return code;
}

}  // namespace octvc1::eth
