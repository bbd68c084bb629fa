// Event memory lists and the deep copy and free of H.248 structures. Leaks
// are caught by LeakSanitizer in the sanitizer build.
#include <gtest/gtest.h>

#include "records/mgco_walk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "system/cm_mem_chunks.h"
#include "testsupport/golden_messages.h"
#include "testsupport/mgco_builder.h"
#include "text_codec.h"

using namespace mgtest;

// Checks that deep copies of H.248 structures carry the source's content and share none of its
// memory. Flatten lists what a structure holds by the library's own walk, so two structures can be
// compared by content and by address; the corpus test compares encoded text instead, after the
// source has been overwritten. The remaining tests cover absent parts, refused arguments and the
// memory lists beneath. The declaration is weak, so its address is null when nothing linked
// defines it, and one test picks its course by that.
extern "C" S16 SCpyMsgMsg(Buffer*, Region, Pool, Buffer**) __attribute__((weak));

namespace {

// Everything a structure owns, in walk order: string bytes, list sizes, and
// every pointer it holds.
class Flatten {
 public:
  // Content and addresses are kept apart: a good copy has equal items but no pointer in common
  // with its source.
  std::vector<std::string> items;
  std::set<const void*> pointers;

  void str(TknStrOSXL& t) {
    // A pointer is noted even when the string is marked absent, so a stale one carried into a copy
    // would be caught. A present "abc" gives "s:abc", an absent string "s-".
    if (t.val) pointers.insert(t.val);
    items.push_back(t.pres ? "s:" + std::string(reinterpret_cast<char*>(t.val), t.val ? t.len : 0) : "s-");
  }
  void buf(TknBuf& t) { items.push_back(t.pres ? "b+" : "b-"); }
  template <class T>
  bool list(TknU16& num, T**& arr) {
    if (arr) pointers.insert(arr);
    // The size counts only when both the count and the array are there: a count of 3 with a null
    // array is written as "l:0" and not gone into.
    items.push_back("l:" + std::to_string(num.pres && arr ? num.val : 0));
    return num.pres && arr;
  }
  template <class T>
  bool elem(T*& p) {
    if (p) pointers.insert(p);
    return p != nullptr;
  }
  // Flattening only reads, so there is nothing to clear.
  template <class U>
  void clear(U&) {}
};

template <class T>
Flatten flatten(T& x) {
  Flatten f;
  mgkit::mgcoVisit(f, x);
  return f;
}

// Flatten never stores null, so parts missing on both sides do not count as shared.
bool disjoint(const std::set<const void*>& a, const std::set<const void*>& b) {
  for (const void* p : a)
    if (b.count(p)) return false;
  return true;
}

MgMgcoMsg* newMsgEvent() {
  Ptr p = nullptr;
  // The message lies in memory of the list it holds itself, so freeing that list frees the message
  // too; mgUtlDelMgMgcoMsg or cmFreeMem ends it.
  EXPECT_EQ(cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, &p), ROK);
  return static_cast<MgMgcoMsg*>(p);
}

struct Golden {
  const char* name;
  void (*build)(Msg&);
};

class CopyMessage : public testing::TestWithParam<Golden> {};

// The copy lives in its own list and outlives the original.
TEST_P(CopyMessage, DeepCopyOutlivesSource) {
  // Built a second time by the same builder, because src is gone when the contents are compared.
  Msg reference;
  GetParam().build(reference);
  const Flatten want = flatten(*reference.get());

  MgMgcoMsg* copy = newMsgEvent();
  {
    Msg src;
    GetParam().build(src);
    ASSERT_EQ(mgUtlCpyMgMgcoMsg(copy, src.get(), &copy->memCp), ROK);
    EXPECT_TRUE(disjoint(flatten(*src.get()).pointers, flatten(*copy).pointers));
  }  // source freed here
  // More than one allocation shows that the copy's parts were drawn from its own list.
  EXPECT_GT(copy->memCp.count, 1u);
  EXPECT_EQ(flatten(*copy).items, want.items);
  EXPECT_EQ(copy->ver.val, reference->ver.val);
  EXPECT_EQ(copy->body.type.val, reference->body.type.val);
  mgUtlDelMgMgcoMsg(copy);
}

INSTANTIATE_TEST_SUITE_P(Goldens, CopyMessage,
                         testing::Values(Golden{"add", golden::buildAddRequest},
                                         Golden{"replies", golden::buildReplies},
                                         Golden{"notify", golden::buildNotifyServiceChange},
                                         Golden{"error", golden::buildErrorMessage}),
                         [](const auto& info) { return std::string(info.param.name); });

// Overwrites every byte msg's memory list handed out, but msg itself, and
// frees it: a record of another list that still points here reads garbage.
// msg holds no buffer (the release would walk the garbage for one).
void scribbleOverAndFree(MgMgcoMsg* msg) {
  // The message's own bytes are spared because they hold memCp, the head of the block chain that
  // this loop follows and cmFreeMem needs.
  const auto* self = reinterpret_cast<const U8*>(msg);
  for (CmMemBlk* blk = msg->memCp.first; blk; blk = blk->next) {
    // A block's data starts right behind its header, and only the used bytes of it are
    // overwritten.
    U8* data = reinterpret_cast<U8*>(blk + 1);
    for (Size i = 0; i < blk->used; ++i)
      if (data + i < self || data + i >= self + sizeof *msg) data[i] = 0xA5;
  }
  cmFreeMem(msg);
}

// The check above compares the copy by the walk the copy is made with, so a
// pointer the walk misses goes unseen there. Here the text encoder, which
// reads every record it writes, reads the copy after the source's memory is
// overwritten, over the corpus's messages.
TEST(CopyMessage, CopyOfEachCorpusMessageReadsWithoutItsSource) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(MGKIT_TEXT_CORPUS))
    if (e.path().filename().string()[0] != '.') files.push_back(e.path());
  // Directory order is unspecified; sorting gives the same order in every run.
  std::sort(files.begin(), files.end());
  // Without this, an empty or wrong directory would let the test pass having checked nothing.
  ASSERT_GT(files.size(), 20u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    textcodec::MsgPtr src = textcodec::decode(text);
    ASSERT_NE(src, nullptr);
    // Encoded now, since the source is unreadable once it has been scribbled over.
    const std::string want = textcodec::encode(*src);
    MgMgcoMsg* copy = newMsgEvent();
    ASSERT_EQ(mgUtlCpyMgMgcoMsg(copy, src.get(), &copy->memCp), ROK);
    // release() gives up the pointer's ownership, so the source is not freed a second time.
    scribbleOverAndFree(src.release());
    EXPECT_EQ(textcodec::encode(*copy), want);
    mgUtlDelMgMgcoMsg(copy);
  }
}

TEST(CopyMessage, OnlyWhatTheSourceCarriesIsCopied) {
  Msg src;
  U8 stale[4] = {1, 2, 3, 4};
  src->body.type = u8(MGT_TXN);
  MgMgcoTxn** txns = src.fresh(src->body.u.tl.num, src->body.u.tl.txns, 3);
  // Unknown choice: the union's bytes are not copied.
  txns[0]->type = u8(42);
  // The pattern is non-zero, so a copy that took the bytes blindly would fail the check for zeros
  // below.
  std::memset(&txns[0]->u, 0xA5, sizeof txns[0]->u);
  // A list whose count is absent keeps no array.
  txns[1]->type = u8(MGT_TXNRSPACK);
  // Only num.val is set, not num.pres. A walk that trusted the value would take the bytes of stale
  // for four pointers.
  txns[1]->u.rspAck.acks = reinterpret_cast<MgMgcoTxnAck**>(stale);
  txns[1]->u.rspAck.num.val = 4;
  // A string announced without bytes comes out empty.
  txns[2]->type = u8(MGT_TXNREPLY);
  txns[2]->u.reply.type = u8(0);
  txns[2]->u.reply.u.err.text = TknStrOSXL{1, 10, nullptr};
  // Absent, yet with a length and a pointer: the copy must go by pres and leave its own pointer
  // null.
  src->mid = TknStrOSXL{0, 3, stale};

  Msg dst;
  ASSERT_EQ(mgUtlCpyMgMgcoMsg(dst.get(), src.get(), dst.cp()), ROK);
  const MgMgcoTxn* const* out = dst->body.u.tl.txns;
  for (size_t i = 0; i < sizeof out[0]->u; ++i)
    ASSERT_EQ(reinterpret_cast<const U8*>(&out[0]->u)[i], 0) << "byte " << i;
  EXPECT_EQ(out[1]->u.rspAck.acks, nullptr);
  EXPECT_EQ(out[2]->u.reply.u.err.text.len, 0);
  EXPECT_EQ(out[2]->u.reply.u.err.text.val, nullptr);
  EXPECT_EQ(dst->mid.val, nullptr);
}

TEST(CopyMessage, RefusesBadArguments) {
  Msg a, b;
  EXPECT_EQ(mgUtlCpyMgMgcoMsg(nullptr, b.get(), a.cp()), RFAILED);
  EXPECT_EQ(mgUtlCpyMgMgcoMsg(a.get(), nullptr, a.cp()), RFAILED);
  EXPECT_EQ(mgUtlCpyMgMgcoMsg(a.get(), b.get(), nullptr), RFAILED);
  // Copying a message onto itself is refused as well.
  EXPECT_EQ(mgUtlCpyMgMgcoMsg(a.get(), a.get(), a.cp()), RFAILED);
  // Deleting null must do nothing; a crash here is the failure.
  mgUtlDelMgMgcoMsg(nullptr);
}

TEST(CopyMessage, BufferWithoutBufferServicesFails) {
  // A non-null address means a real SCpyMsgMsg is linked. It would then be given the made-up
  // buffer below, so the test is skipped.
  if (SCpyMsgMsg) GTEST_SKIP() << "buffer services linked";
  Msg src, dst;
  src->body.type = u8(MGT_TXN);
  // The chain from here down to the statistics value is needed because that is where this message
  // can hold a buffer.
  MgMgcoTxn* txn = src.fresh(src->body.u.tl.num, src->body.u.tl.txns, 1)[0];
  txn->type = u8(MGT_TXNREQ);
  MgMgcoActionReq* act = src.fresh(txn->u.req.al.num, txn->u.req.al.actns, 1)[0];
  MgMgcoCommandReq* cmd = src.fresh(act->cl.num, act->cl.cmds, 1)[0];
  cmd->cmd.type = u8(MGT_ADD);
  MgMgcoAmmDesc* d = src.fresh(cmd->cmd.u.add.dl.num, cmd->cmd.u.add.dl.descs, 1)[0];
  d->type = u8(MGT_STATSDESC);
  MgMgcoStatsPar* sp = src.fresh(d->u.stats.num, d->u.stats.parms, 1)[0];
  MgMgcoValue* v = src.fresh(sp->val.num, sp->val.vals, 1)[0];
  v->type = u8(4);
  // Any non-null address will do, as the copy has to fail before it looks inside.
  v->u.buf = TknBuf{1, reinterpret_cast<Buffer*>(&sp)};  // never dereferenced

  EXPECT_EQ(mgUtlCpyMgMgcoMsg(dst.get(), src.get(), dst.cp()), RFAILED);
  const MgMgcoValue* out =
      dst->body.u.tl.txns[0]->u.req.al.actns[0]->cl.cmds[0]->cmd.u.add.dl.descs[0]->u.stats.parms[0]->val.vals
          [0];
  // The failed copy must not keep the source's handle, or releasing dst would go after a buffer it
  // does not own.
  EXPECT_EQ(out->u.buf.pres, 0);
  EXPECT_EQ(out->u.buf.val, nullptr);
}

TEST(CopyRecords, CommandBodyFollowsItsType) {
  // A bare command has no memory list of its own, so the source's parts come from a and the copy's
  // from b.
  Arena a, b;
  MgMgcoCommand src{};
  src.cmdType = u8(CH_CMD_TYPE_IND);
  src.u.mgCmdInd = a.make<MgMgcoCommandReq>();
  src.u.mgCmdInd->pres = pres();
  src.u.mgCmdInd->cmd.type = u8(MGT_NTFY);
  golden::terms(a, src.u.mgCmdInd->cmd.u.ntfy.termIdLst, "line/1");

  MgMgcoCommand dst{};
  ASSERT_EQ(mgUtlCpyMgMgcoCommand(&dst, &src, b.cp()), ROK);
  ASSERT_NE(dst.u.mgCmdInd, nullptr);
  EXPECT_NE(dst.u.mgCmdInd, src.u.mgCmdInd);
  EXPECT_EQ(flatten(dst).items, flatten(src).items);
  EXPECT_TRUE(disjoint(flatten(dst).pointers, flatten(src).pointers));

  // The value names a request but pres is 0, so the choice counts as not made. Copying into the
  // same dst also shows that the earlier body is not left behind.
  src.cmdType = TknU8{0, CH_CMD_TYPE_REQ};  // no type: no body
  ASSERT_EQ(mgUtlCpyMgMgcoCommand(&dst, &src, b.cp()), ROK);
  EXPECT_EQ(dst.u.mgCmdReq, nullptr);
}

TEST(CopyRecords, IndicationAndContextUpdateEvents) {
  Ptr p = nullptr;
  ASSERT_EQ(cmAllocEvnt(sizeof(MgMgcoInd), 2048, nullptr, &p), ROK);
  auto* ind = static_cast<MgMgcoInd*>(p);
  // Allocating from the indication's own list ties the error text to it, so deleting ind takes the
  // text along.
  Alloc ia(&ind->memCp);
  ind->err = golden::err(ia, 504, "timeout");
  ASSERT_EQ(cmAllocEvnt(sizeof(MgMgcoInd), 2048, nullptr, &p), ROK);
  auto* copy = static_cast<MgMgcoInd*>(p);
  ASSERT_EQ(mgUtlCpyMgMgcoInd(copy, ind, &copy->memCp), ROK);
  // The source goes before the text is read: a copy that merely pointed at it would be reading
  // freed memory.
  mgUtlDelMgMgcoInd(ind);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->err.text.val), copy->err.text.len), "timeout");
  mgUtlDelMgMgcoInd(copy);

  ASSERT_EQ(cmAllocEvnt(sizeof(MgMgcoUpdateCntxt), 2048, nullptr, &p), ROK);
  auto* upd = static_cast<MgMgcoUpdateCntxt*>(p);
  upd->contextProp.pres = pres();
  upd->contextProp.cxtProps.pres = pres();
  Alloc ua(&upd->memCp);
  ua.list(upd->contextProp.cxtProps.tl.num, upd->contextProp.cxtProps.tl.descs, {ua.make<MgMgcoTopoDesc>()});
  MgMgcoCtxt ctxt{};
  Arena arena;
  // A plain assignment, so ctxt shares upd's arrays until mgUtlCpyMgMgcoCtxt makes separate ones
  // in the arena.
  ctxt.cxt = upd->contextProp;
  MgMgcoCtxt ctxtCopy{};
  ASSERT_EQ(mgUtlCpyMgMgcoCtxt(&ctxtCopy, &ctxt, arena.cp()), ROK);
  ASSERT_EQ(cmAllocEvnt(sizeof(MgMgcoUpdateCntxt), 2048, nullptr, &p), ROK);
  auto* updCopy = static_cast<MgMgcoUpdateCntxt*>(p);
  ASSERT_EQ(mgUtlCpyMgMgcoUpdateCntxt(updCopy, upd, &updCopy->memCp), ROK);
  // Both copies are read after this, which shows that neither depends on upd's memory.
  mgUtlDelMgMgcoUpdateCntxt(upd);
  EXPECT_NE(updCopy->contextProp.cxtProps.tl.descs[0], nullptr);
  EXPECT_NE(ctxtCopy.cxt.cxtProps.tl.descs[0], nullptr);
  mgUtlDelMgMgcoUpdateCntxt(updCopy);
}

TEST(MemoryList, EmbeddedListEmptiedAndReusable) {
  CmMemListCp cp;
  Mem mem{3, 4};
  cmInitMemCp(&cp, 2048, &mem);
  Ptr p = nullptr;
  ASSERT_EQ(cmGetMem(&cp, 100, &p), ROK);
  // The last of the 100 bytes is zero, as memory from the list comes cleared.
  EXPECT_EQ(static_cast<U8*>(p)[99], 0);
  ASSERT_EQ(cmGetMem(&cp, 0, &p), ROK);
  // The request for 0 bytes succeeds and counts like any other: 100 and 0 make two.
  EXPECT_EQ(cp.count, 2u);
  cmFreeMem(&cp);
  EXPECT_EQ(cp.count, 0u);
  EXPECT_EQ(cp.first, nullptr);
  // Freeing empties the list but keeps its region, so it can be used again without another
  // cmInitMemCp.
  EXPECT_EQ(cp.sMem.region, 3);
  ASSERT_EQ(cmGetMem(&cp, 8, &p), ROK);
  // The list is a local variable without an event around it, so its blocks must be freed by hand.
  cmFreeMem(&cp);
}

TEST(MemoryList, RefusesBadArguments) {
  // Starts non-null so that the check below can tell that the failed call cleared it.
  Ptr p = reinterpret_cast<Ptr>(1);
  // An event begins with its memory list, so a size one byte short of CmMemListCp cannot hold one.
  EXPECT_EQ(cmAllocEvnt(sizeof(CmMemListCp) - 1, 2048, nullptr, &p), RFAILED);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(cmAllocEvnt(sizeof(MgMgcoMsg), 2048, nullptr, nullptr), RFAILED);
  EXPECT_EQ(cmGetMem(nullptr, 8, &p), RFAILED);
  CmMemListCp cp;
  cmInitMemCp(&cp, 0, nullptr);
  // Adding any block overhead to this size would wrap around to a small number, so it has to be
  // refused rather than allocated.
  EXPECT_EQ(cmGetMem(&cp, SIZE_MAX, &p), RFAILED);
  cmFreeMem(nullptr);
}

}  // namespace
