// What tells the window that the screen may have changed: the machine's video epoch,
// which moves at the first frame after any write to video memory.
#include <gtest/gtest.h>

#include <chrono>

#include "pc/pc.h"
#include "pc/virtual/machine/machine.h"

namespace {

// A frontend that only counts the frames shown.
class FrameCounter : public pcv::Frontend {
 public:
  void frame(pcv::Machine&) override { ++frames; }
  bool wait_input(pcv::Machine&, int) override { return false; }
  int frames = 0;
};

// A write between two frames is seen at the next frame even when the ticks in between
// (the polls of a program that draws once and then only reads the mouse, as the zoom
// box is drawn) see no further write.
TEST(FrameEpoch, AWriteBetweenFramesMovesTheNextFrame) {
  pcv::Machine m{pcv::Config{}};
  FrameCounter f;
  m.set_frontend(&f);
  pcv::install(&m);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto poll_frames = [&](int n) {
    const int until = f.frames + n;
    while (f.frames < until && std::chrono::steady_clock::now() < deadline) m.poll();
    return f.frames >= until;
  };
  ASSERT_TRUE(poll_frames(2));
  const uint64_t before = m.video_epoch();
  pc::pokeb(0xB800, 0, 'A');
  ASSERT_TRUE(poll_frames(2));
  EXPECT_GT(m.video_epoch(), before);
  // Nothing written since: the epoch stays.
  const uint64_t after = m.video_epoch();
  ASSERT_TRUE(poll_frames(2));
  EXPECT_EQ(m.video_epoch(), after);
  pcv::install(nullptr);
  m.set_frontend(nullptr);
}

}  // namespace
