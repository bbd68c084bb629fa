// Frames a module thread sends once it has let go of the emulator's lock, so
// that delivering them over the network never holds the other modules up.
// Each frame's counter is raised when it is queued and taken back if the
// socket refuses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zlq_wire/frame.h"
#include "state.h"

namespace dspsim {

class Outbox {
 public:
  using Counter = Stats::Counter Stats::*;

  // Room for the next frame; Commit queues it.
  uint8_t* Next() {
    if (used_ == frames_.size()) frames_.emplace_back();
    return frames_[used_].bytes.data();
  }
  static constexpr size_t kRoom = octvc1::frame::kMaxFrameLen;
  void Commit(size_t len, Counter counter) {
    frames_[used_].len = len;
    frames_[used_].counter = counter;
    ++used_;
  }
  bool empty() const { return used_ == 0; }

  // Sends every queued frame with `send` and empties the box; the counters
  // of the frames it refused are appended to *refused.
  template <class Send>
  void Flush(Send&& send, std::vector<Counter>* refused) {
    for (size_t i = 0; i < used_; ++i)
      if (!send(frames_[i].bytes.data(), frames_[i].len)) refused->push_back(frames_[i].counter);
    used_ = 0;
  }

 private:
  struct Frame {
    std::array<uint8_t, kRoom> bytes;
    size_t len = 0;
    Counter counter = nullptr;
  };
  std::vector<Frame> frames_;  // reused; only the first used_ are queued
  size_t used_ = 0;
};

}  // namespace dspsim
