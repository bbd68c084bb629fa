// Message buffers: big-endian prepend packing and front unpacking.
#include "system/msg_buf.h"

#include <algorithm>
#include <cstring>

#include "system/mem_stats.h"

namespace {

// Charges the region for cnt more bytes of mBuf; false when it is full.
// What is unpacked again stays charged until the message is freed.
bool grow(Buffer* mBuf, std::size_t cnt) {
  // The charge comes before any byte is added, so a refusal leaves both the bytes and the charged
  // count as they were.
  if (!mgkit::reserveMessageBytes(cnt)) return false;
  mBuf->charged += cnt;
  return true;
}

template <typename T>
S16 packBigEndian(T val, Buffer* mBuf) {
  if (mBuf == nullptr || !grow(mBuf, sizeof(T))) return RFAILED;
  auto u = static_cast<std::make_unsigned_t<T>>(val);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // Lowest byte first, each in front of the one before, so the highest ends up at the front:
    // 0x1234 pushes 34, then 12, and the message begins 12 34.
    mBuf->bytes.push_front(static_cast<Data>(u & 0xFF));
    u = static_cast<decltype(u)>(u >> 8);
  }
  return ROK;
}

template <typename T>
S16 unpackBigEndian(T* val, Buffer* mBuf) {
  // The length is checked before the first pop, so a message that is too short keeps all its
  // bytes.
  if (mBuf == nullptr || val == nullptr || mBuf->bytes.size() < sizeof(T)) return RFAILED;
  std::make_unsigned_t<T> u = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    // The front byte is the highest: 12 34 gives 0x12 first, then 0x12 << 8 | 0x34 = 0x1234.
    // Working unsigned keeps the shifts free of sign trouble; the cast back comes at the end.
    u = static_cast<decltype(u)>((u << 8) | mBuf->bytes.front());
    mBuf->bytes.pop_front();
  }
  *val = static_cast<T>(u);
  return ROK;
}

}  // namespace

extern "C" {

S16 SGetMsg(Region region, Pool pool, Buffer** mBuf) {
  if (mBuf == nullptr) return RFAILED;
  *mBuf = nullptr;
  if (region >= MGKIT_REGIONS || pool >= MGKIT_POOLS) return RFAILED;
  auto b = std::make_unique<Buffer>();
  b->region = region;
  b->pool = pool;
  // Counted only once the buffer exists, so an allocation that throws leaves the count alone.
  // SPutMsg takes it off again.
  ++mgkit::memStats().messages;
  *mBuf = b.release();
  return ROK;
}

S16 SPutMsg(Buffer* mBuf) {
  if (mBuf == nullptr) return RFAILED;
  // Owns the buffer until return, so charged can still be read below. Deleting it then also runs
  // the release function of every structure still attached.
  std::unique_ptr<Buffer> owned(mBuf);
  mgkit::releaseMessageBytes(mBuf->charged);
  --mgkit::memStats().messages;
  return ROK;
}

S16 SCpyMsgMsg(Buffer* src, Region region, Pool pool, Buffer** dst) {
  if (src == nullptr || dst == nullptr) return RFAILED;
  if (SGetMsg(region, pool, dst) != ROK) return RFAILED;
  // The copy is charged for the bytes it receives, not for what src has charged: a source that
  // packed 100 bytes and had 40 unpacked still holds 100, its copy 60. Attached structures stay
  // with src, so unpackOwned on the copy finds no owner for a reference and fails.
  if (!grow(*dst, src->bytes.size())) {
    SPutMsg(*dst);
    *dst = nullptr;
    return RFAILED;
  }
  (*dst)->bytes = src->bytes;
  return ROK;
}

S16 SFndLenMsg(Buffer* mBuf, MsgLen* len) {
  if (mBuf == nullptr || len == nullptr) return RFAILED;
  *len = static_cast<MsgLen>(mBuf->bytes.size());
  return ROK;
}

S16 SPkU8(U8 val, Buffer* mBuf) { return packBigEndian(val, mBuf); }
S16 SPkS8(S8 val, Buffer* mBuf) { return packBigEndian(val, mBuf); }
S16 SPkU16(U16 val, Buffer* mBuf) { return packBigEndian(val, mBuf); }
S16 SPkS16(S16 val, Buffer* mBuf) { return packBigEndian(val, mBuf); }
S16 SPkU32(U32 val, Buffer* mBuf) { return packBigEndian(val, mBuf); }
S16 SPkS32(S32 val, Buffer* mBuf) { return packBigEndian(val, mBuf); }

S16 SUnpkU8(U8* val, Buffer* mBuf) { return unpackBigEndian(val, mBuf); }
S16 SUnpkS8(S8* val, Buffer* mBuf) { return unpackBigEndian(val, mBuf); }
S16 SUnpkU16(U16* val, Buffer* mBuf) { return unpackBigEndian(val, mBuf); }
S16 SUnpkS16(S16* val, Buffer* mBuf) { return unpackBigEndian(val, mBuf); }
S16 SUnpkU32(U32* val, Buffer* mBuf) { return unpackBigEndian(val, mBuf); }
S16 SUnpkS32(S32* val, Buffer* mBuf) { return unpackBigEndian(val, mBuf); }

S16 SAddPreMsg(Data data, Buffer* mBuf) { return packBigEndian(data, mBuf); }
S16 SRemPreMsg(Data* data, Buffer* mBuf) { return unpackBigEndian(data, mBuf); }

S16 SAddPstMsg(Data data, Buffer* mBuf) {
  if (mBuf == nullptr || !grow(mBuf, 1)) return RFAILED;
  mBuf->bytes.push_back(data);
  return ROK;
}

S16 SAddPreMsgMult(const Data* src, MsgLen cnt, Buffer* mBuf) {
  // A null src is accepted only with a count of zero, which then succeeds and adds nothing. The
  // sign is tested before the cast to an unsigned size, where a negative count would become huge.
  if (mBuf == nullptr || cnt < 0 || (src == nullptr && cnt > 0)) return RFAILED;
  if (!grow(mBuf, static_cast<std::size_t>(cnt))) return RFAILED;
  // The block goes in with its order kept, so src[0] is the next byte unpacked. Calling SAddPreMsg
  // for each byte in turn would reverse it.
  mBuf->bytes.insert(mBuf->bytes.begin(), src, src + cnt);
  return ROK;
}

S16 SAddPstMsgMult(const Data* src, MsgLen cnt, Buffer* mBuf) {
  if (mBuf == nullptr || cnt < 0 || (src == nullptr && cnt > 0)) return RFAILED;
  if (!grow(mBuf, static_cast<std::size_t>(cnt))) return RFAILED;
  mBuf->bytes.insert(mBuf->bytes.end(), src, src + cnt);
  return ROK;
}

S16 SRemPreMsgMult(Data* dst, MsgLen cnt, Buffer* mBuf) {
  // All or nothing: when fewer than cnt bytes are there, none are copied or removed.
  if (mBuf == nullptr || cnt < 0 || (dst == nullptr && cnt > 0) ||
      mBuf->bytes.size() < static_cast<std::size_t>(cnt))
    return RFAILED;
  auto end = mBuf->bytes.begin() + cnt;
  std::copy(mBuf->bytes.begin(), end, dst);
  mBuf->bytes.erase(mBuf->bytes.begin(), end);
  return ROK;
}

S16 SExamMsg(Data* data, Buffer* mBuf, MsgLen idx) {
  // Index 0 is the front, the byte the next unpack would read, and it stays in the message. An
  // empty message fails for every index.
  if (mBuf == nullptr || data == nullptr || idx < 0 || static_cast<std::size_t>(idx) >= mBuf->bytes.size())
    return RFAILED;
  *data = mBuf->bytes[static_cast<std::size_t>(idx)];
  return ROK;
}

}  // extern "C"

namespace mgkit {

S16 packOwned(Buffer* mBuf, void* ptr, Release release) {
  if (mBuf == nullptr || ptr == nullptr || release == nullptr) return RFAILED;
  // With the room made here, emplace_back below need not allocate, so ownership is sure to follow
  // once the reference is packed.
  mBuf->attached.reserve(mBuf->attached.size() + 1);  // may throw before anything changed
  Data ref[sizeof ptr];
  // Stores the pointer's own bytes in memory order, not big-endian, so only unpackOwned can read
  // them back, and only within this process.
  std::memcpy(ref, &ptr, sizeof ptr);
  if (SAddPreMsgMult(ref, sizeof ref, mBuf) != ROK) return RFAILED;
  mBuf->attached.emplace_back(ptr, release);
  return ROK;
}

S16 unpackOwned(Buffer* mBuf, void** ptr) {
  if (mBuf == nullptr || ptr == nullptr || mBuf->bytes.size() < sizeof(void*)) return RFAILED;
  Data ref[sizeof(void*)];
  std::copy(mBuf->bytes.begin(), mBuf->bytes.begin() + sizeof ref, ref);
  void* named = nullptr;
  std::memcpy(&named, ref, sizeof named);
  auto& owned = mBuf->attached;
  // The bytes are only compared with the addresses the message owns, never followed as a pointer,
  // so ordinary data at the front ends in RFAILED with nothing removed.
  auto it = std::find_if(owned.begin(), owned.end(), [named](const Attached& a) { return a.get() == named; });
  if (it == owned.end()) return RFAILED;
  mBuf->bytes.erase(mBuf->bytes.begin(), mBuf->bytes.begin() + sizeof ref);
  *ptr = it->release();
  // release() has already emptied this entry, so erasing it does not free the structure the caller
  // now holds.
  owned.erase(it);
  return ROK;
}

}  // namespace mgkit
