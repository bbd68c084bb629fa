// Layer tasks, system tasks and message routing of the kit.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "app_hooks.h"
#include "mgkit/ssi.h"

namespace {

// Drives the kit's start and stop, the registration and attachment of layer tasks, and the
// delivery of messages to them. A number packed by postSeq travels through SPstTsk to
// recordingActv, which runs the hook of the destination entity's Layer, appends the number to seen
// and wakes waitFor. Layers sit in one global table that is refilled before the kit starts, so a
// test sets its hook after that and before its first post. Waits on layers and gates are bounded
// by this constant, so that a lost message or a deadlock there fails the test instead of hanging
// it.
constexpr auto kPatience = std::chrono::seconds(10);

// What a test layer saw; one per entity.
struct Layer {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<U32> seen;  // guarded by mu: sequence numbers in handling order
  std::atomic<int> inside{0};
  std::atomic<int> maxInside{0};
  std::function<void(U32)> onMessage;  // set before posting; runs inside the activation

  // Counts everything handled since the Layer was made, not since the call, so messages that
  // finished earlier satisfy it at once. Returns false when time runs out.
  bool waitFor(std::size_t n) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, kPatience, [&] { return seen.size() >= n; });
  }
  // Returns a copy taken under the lock, so the caller can walk it while activations go on
  // appending.
  std::vector<U32> snapshot() {
    std::lock_guard<std::mutex> lock(mu);
    return seen;
  }
};

// Indexed by entity. A slot is null until a test fills it, and recordingActv dereferences it
// unchecked, so fill the table before posting.
std::array<std::unique_ptr<Layer>, 256> layers;
// Has no lock: the tests read it straight after SRegTTsk returns, which relies on init having run
// within that call.
std::vector<std::tuple<Ent, Inst, Region, Reason>> inits;

S16 recordingInit(Ent ent, Inst inst, Region region, Reason reason) {
  inits.emplace_back(ent, inst, region, reason);
  return ROK;
}

S16 recordingActv(Pst* pst, Buffer* mBuf) {
  Layer& l = *layers[pst->dstEnt];
  U32 seq = 0;
  SUnpkU32(&seq, mBuf);
  // The activation owns the message and releases it here, once the number is out; mBuf must not be
  // used below.
  SPutMsg(mBuf);
  int now = ++l.inside;
  int seenMax = l.maxInside.load();
  // Raises maxInside to now unless it is already as high. A failed exchange reloads seenMax: with
  // now 2 and another thread having just stored 3, seenMax becomes 3 and the loop ends.
  while (now > seenMax && !l.maxInside.compare_exchange_weak(seenMax, now)) {
  }
  if (l.onMessage) l.onMessage(seq);
  --l.inside;
  {
    std::lock_guard<std::mutex> lock(l.mu);
    // Recorded only after the hook has returned, so a successful waitFor(n) also means that n
    // hooks are finished and whatever they stored can be read.
    l.seen.push_back(seq);
  }
  l.cv.notify_all();
  SExitTsk();
  return ROK;
}

// A refused message is not freed here, since SPstTsk takes it over whether or not it can deliver
// it.
S16 postSeq(Ent ent, Inst inst, U32 seq) {
  Buffer* m = nullptr;
  if (SGetMsg(0, 0, &m) != ROK) return RFAILED;
  SPkU32(seq, m);
  Pst pst{};
  pst.dstEnt = ent;
  pst.dstInst = inst;
  return SPstTsk(&pst, m);
}

// A gate that an activation can wait at.
class Gate {
 public:
  // There is no closing again, so a wait that begins after the opening returns at once. Setting
  // the flag under the mutex keeps a waiter from missing the notification between its check and
  // its sleep.
  void open() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      open_ = true;
    }
    cv_.notify_all();
  }
  // False means that the gate was still closed when kPatience ran out.
  bool wait() {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, kPatience, [&] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

class TasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fresh layers keep counts and hooks of an earlier test out of this one. They are replaced
    // before SInit, while the kit is stopped.
    for (auto& l : layers) l = std::make_unique<Layer>();
    inits.clear();
    ASSERT_EQ(SInit(), ROK);
  }
  // Expects a running kit, so a test on this fixture must not leave it stopped.
  void TearDown() override { ASSERT_EQ(SDeInit(), ROK); }

  // Registers ent/0 and gives it a system task of its own.
  SSTskId startLayer(Ent ent) {
    SSTskId id = 0;
    EXPECT_EQ(SRegTTsk(ent, 0, TTNORM, PRIOR0, recordingInit, recordingActv), ROK);
    EXPECT_EQ(SCreateSTsk(0, &id), ROK);
    EXPECT_EQ(SAttachTTsk(ent, 0, id), ROK);
    return id;
  }
};

TEST(KitLifecycle, StartCallsTstOnceAndRefusesASecondStart) {
  // Compared with a count taken beforehand, so starts made by earlier tests do not matter.
  int before = mgkit_test::tstCalls();
  ASSERT_EQ(SInit(), ROK);
  EXPECT_EQ(mgkit_test::tstCalls(), before + 1);
  EXPECT_EQ(SInit(), RFAILED);
  EXPECT_EQ(SDeInit(), ROK);
  EXPECT_EQ(SDeInit(), RFAILED);
}

TEST(KitLifecycle, FailingTstFailsTheStartAndLeavesTheKitStopped) {
  mgkit_test::setTstResult(RFAILED);
  EXPECT_EQ(SInit(), RFAILED);
  // The result is put back at once, because the start below and those of later tests need ROK.
  mgkit_test::setTstResult(ROK);
  EXPECT_EQ(SRegTTsk(0x40, 0, TTNORM, PRIOR0, nullptr, recordingActv), RFAILED);
  ASSERT_EQ(SInit(), ROK);
  EXPECT_EQ(SDeInit(), ROK);
}

TEST(KitLifecycle, NothingRegistersBeforeStart) {
  SSTskId id = 0;
  EXPECT_EQ(SRegTTsk(0x40, 0, TTNORM, PRIOR0, nullptr, recordingActv), RFAILED);
  EXPECT_EQ(SCreateSTsk(0, &id), RFAILED);
}

TEST_F(TasksTest, RegistrationCallsInitAtOnceAndRefusesDuplicates) {
  ASSERT_EQ(SRegTTsk(0x40, 3, TTNORM, PRIOR0, recordingInit, recordingActv), ROK);
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0], std::make_tuple(Ent{0x40}, Inst{3}, Region{0}, Reason{PWR_UP}));

  EXPECT_EQ(SRegTTsk(0x40, 3, TTNORM, PRIOR0, recordingInit, recordingActv), RFAILED);
  EXPECT_EQ(inits.size(), 1u) << "a refused registration must not call init";

  EXPECT_EQ(SRegTTsk(0x40, 4, TTNORM, PRIOR0, recordingInit, recordingActv), ROK);
  EXPECT_EQ(SDeregTTsk(0x40, 3), ROK);
  EXPECT_EQ(SDeregTTsk(0x40, 3), RFAILED);
  EXPECT_EQ(SRegTTsk(0x40, 3, TTNORM, PRIOR0, recordingInit, recordingActv), ROK);
}

TEST_F(TasksTest, AttachNeedsARegisteredTaskAndALiveSystemTask) {
  SSTskId id = 0;
  ASSERT_EQ(SCreateSTsk(0, &id), ROK);
  EXPECT_EQ(SAttachTTsk(0x41, 0, id), RFAILED);
  ASSERT_EQ(SRegTTsk(0x41, 0, TTNORM, PRIOR0, nullptr, recordingActv), ROK);
  // Only one system task was created here, so the next id belongs to none.
  EXPECT_EQ(SAttachTTsk(0x41, 0, static_cast<SSTskId>(id + 1)), RFAILED);
  EXPECT_EQ(SAttachTTsk(0x41, 0, id), ROK);
  EXPECT_EQ(SAttachTTsk(0x41, 0, id), RFAILED);
  EXPECT_EQ(SDetachTTsk(0x41, 0), ROK);
  EXPECT_EQ(SDetachTTsk(0x41, 0), RFAILED);
  EXPECT_EQ(SDestroySTsk(id), ROK);
  EXPECT_EQ(SDestroySTsk(id), RFAILED);
}

TEST_F(TasksTest, MessagesOfOneTaskRunOneAtATimeInPostingOrder) {
  startLayer(0x42);
  // Yielding in mid-activation gives an overlapping activation, if the kit allowed one, a better
  // chance to show in maxInside.
  layers[0x42]->onMessage = [](U32) { std::this_thread::yield(); };
  constexpr U32 kCount = 500;
  // Several posting threads, each with its own ascending range.
  std::vector<std::thread> posters;
  for (U32 t = 0; t < 4; ++t) {
    posters.emplace_back([t] {
      // Each poster sends 125 numbers: 0 to 124, 1000 to 1124, and so on up to 3124.
      for (U32 i = 0; i < kCount / 4; ++i) postSeq(0x42, 0, t * 1000 + i);
    });
  }
  for (auto& p : posters) p.join();
  ASSERT_TRUE(layers[0x42]->waitFor(kCount));
  EXPECT_EQ(layers[0x42]->maxInside.load(), 1);
  // Posters interleave freely, so only the order within each one's range is checked. Starting from
  // -1 lets position 0 pass the strict comparison.
  std::array<long, 4> last{-1, -1, -1, -1};
  for (U32 seq : layers[0x42]->snapshot()) {
    // The thousands name the poster and the rest its position: 2007 is position 7 of poster 2.
    long& prev = last[seq / 1000];
    EXPECT_GT(static_cast<long>(seq % 1000), prev) << "out of order: " << seq;
    prev = seq % 1000;
  }
}

TEST_F(TasksTest, TasksOnTheirOwnSystemTasksRunInParallel) {
  startLayer(0x43);
  startLayer(0x44);
  // Each activation waits for the other one to have started: serialised
  // tasks would never get there.
  Gate entered43, entered44;
  std::atomic<bool> met43{false}, met44{false};
  layers[0x43]->onMessage = [&](U32) {
    entered43.open();
    // If the two ran one after the other, the first would time out and store false, while the
    // second would find its gate already open. That is why both flags are checked.
    met43 = entered44.wait();
  };
  layers[0x44]->onMessage = [&](U32) {
    entered44.open();
    met44 = entered43.wait();
  };
  ASSERT_EQ(postSeq(0x43, 0, 1), ROK);
  ASSERT_EQ(postSeq(0x44, 0, 1), ROK);
  ASSERT_TRUE(layers[0x43]->waitFor(1));
  ASSERT_TRUE(layers[0x44]->waitFor(1));
  EXPECT_TRUE(met43);
  EXPECT_TRUE(met44);
}

TEST_F(TasksTest, ActivationsMayPostToOtherTasks) {
  startLayer(0x45);
  startLayer(0x46);
  layers[0x45]->onMessage = [](U32 seq) { postSeq(0x46, 0, seq + 100); };
  ASSERT_EQ(postSeq(0x45, 0, 1), ROK);
  ASSERT_TRUE(layers[0x46]->waitFor(1));
  EXPECT_EQ(layers[0x46]->snapshot(), std::vector<U32>{101});
}

// Every field distinct, so that a field taken from the wrong side shows.
TEST(ReplyPost, GoesBackWhereTheRequestCameFromOnItsTerms) {
  const Pst req{0x0102, 0x0304, 0x11, 2, 0x13, 4, 5, 6, 0x77, 8, 9, 1, 0x0a0b};
  const Pst p = SReplyPst(&req);
  EXPECT_EQ(p.dstProcId, req.srcProcId);
  EXPECT_EQ(p.dstEnt, req.srcEnt);
  EXPECT_EQ(p.dstInst, req.srcInst);
  EXPECT_EQ(p.srcProcId, req.dstProcId);
  EXPECT_EQ(p.srcEnt, req.dstEnt);
  EXPECT_EQ(p.srcInst, req.dstInst);
  EXPECT_EQ(p.prior, req.prior);
  EXPECT_EQ(p.route, req.route);
  EXPECT_EQ(p.region, req.region);
  EXPECT_EQ(p.pool, req.pool);
  EXPECT_EQ(p.selector, req.selector);
  EXPECT_EQ(p.intfVer, req.intfVer);
  EXPECT_EQ(p.event, 0) << "the answer names its own event";
}

TEST_F(TasksTest, PostsThatCannotBeDeliveredAreRefusedAndFreed) {
  ASSERT_EQ(SRegTTsk(0x47, 0, TTNORM, PRIOR0, nullptr, recordingActv), ROK);
  EXPECT_EQ(postSeq(0x47, 0, 1), RFAILED) << "registered but not attached";
  EXPECT_EQ(postSeq(0x48, 0, 1), RFAILED) << "not registered";
  startLayer(0x49);
  EXPECT_EQ(postSeq(0x49, 1, 1), RFAILED) << "wrong instance";
  Buffer* m = nullptr;
  ASSERT_EQ(SGetMsg(0, 0, &m), ROK);
  EXPECT_EQ(SPstTsk(nullptr, m), RFAILED);
  EXPECT_EQ(SPstTsk(nullptr, nullptr), RFAILED);
  // Leaks of the refused messages show under LeakSanitizer.
}

TEST_F(TasksTest, DetachFreesTheQueueAndNoActivationFollows) {
  startLayer(0x4a);
  Gate go;
  layers[0x4a]->onMessage = [&](U32 seq) {
    if (seq != 0) return;
    // Holds message 0 until all 50 posts are accepted; a detach before that would make a later
    // post fail. Messages 1 to 49 are then still queued when the detach comes from inside the
    // activation.
    go.wait();
    EXPECT_EQ(SDetachTTsk(0x4a, 0), ROK);
  };
  for (U32 i = 0; i < 50; ++i) ASSERT_EQ(postSeq(0x4a, 0, i), ROK);
  go.open();
  ASSERT_TRUE(layers[0x4a]->waitFor(1));
  EXPECT_EQ(postSeq(0x4a, 0, 99), RFAILED);
  ASSERT_EQ(SDeregTTsk(0x4a, 0), ROK);
  // Only the message that was running is recorded; the 49 behind it were dropped with the queue.
  EXPECT_EQ(layers[0x4a]->snapshot(), std::vector<U32>{0});
}

TEST_F(TasksTest, DestroyRefusedOnItsOwnThread) {
  SSTskId id = startLayer(0x4b);
  std::atomic<S16> fromInside{ROK};
  // The hook runs on the system task's own thread, which makes this the refused call. The test
  // thread reads the stored result after waitFor.
  layers[0x4b]->onMessage = [&](U32) { fromInside = SDestroySTsk(id); };
  ASSERT_EQ(postSeq(0x4b, 0, 1), ROK);
  ASSERT_TRUE(layers[0x4b]->waitFor(1));
  EXPECT_EQ(fromInside.load(), RFAILED);
  EXPECT_EQ(SDestroySTsk(id), ROK);
  EXPECT_EQ(postSeq(0x4b, 0, 2), RFAILED) << "its layer task is detached with it";
}

// Stands outside the fixture because it stops the kit itself, so it has to fill the layers on its
// own.
TEST(KitStop, StopWithMessagesLeftInTheQueuesFreesThem) {
  for (auto& l : layers) l = std::make_unique<Layer>();
  ASSERT_EQ(SInit(), ROK);
  Gate go;
  for (Ent ent : {Ent{0x50}, Ent{0x51}}) {
    SSTskId id = 0;
    ASSERT_EQ(SRegTTsk(ent, 0, TTNORM, PRIOR0, nullptr, recordingActv), ROK);
    ASSERT_EQ(SCreateSTsk(0, &id), ROK);
    ASSERT_EQ(SAttachTTsk(ent, 0, id), ROK);
    // Holds each task in its first activation, so the rest of its 100 messages pile up behind it
    // until the gate opens just before the stop.
    layers[ent]->onMessage = [&](U32) { go.wait(); };
    for (U32 i = 0; i < 100; ++i) ASSERT_EQ(postSeq(ent, 0, i), ROK);
  }
  go.open();
  ASSERT_EQ(SDeInit(), ROK);
  // How many ran before the stop depends on timing, so any count up to the 100 posted is accepted.
  EXPECT_LE(layers[0x50]->snapshot().size(), 100u);
  // Nothing runs after the stop; a restart starts from an empty table.
  ASSERT_EQ(SInit(), ROK);
  EXPECT_EQ(postSeq(0x50, 0, 1), RFAILED);
  ASSERT_EQ(SDeInit(), ROK);
}

}  // namespace
