// Builds the classic packet filter of the raw transport.
#include "eth_filter.h"

#include "octvc1/octtransapi_eth.h"

namespace octvc1::eth {

namespace {
constexpr uint32_t kAccept = 0xFFFFFFFFu;  // keep the whole frame
constexpr uint32_t kDrop = 0;
constexpr uint32_t kEtherTypeOffset = 12;
constexpr uint32_t kCtlProtoByteOffset = 16;
constexpr uint32_t kCtlProtoByteMask = 0x78;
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
  f.code[1] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ether_type, 0, 4);
  f.code[2] = BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kCtlProtoByteOffset);
  f.code[3] = BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kCtlProtoByteMask);
  f.code[4] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ctrl_proto_type << 3, 0, 1);
  f.code[5] = BPF_STMT(BPF_RET | BPF_K, kAccept);
  f.code[6] = BPF_STMT(BPF_RET | BPF_K, kDrop);
  f.len = 7;
  return f;
}

}  // namespace octvc1::eth
