#include "host/host_input.h"

namespace host {

namespace {
constexpr size_t kReserve = 256;  // events between two deliveries, ample
}

HostInput::HostInput(Recorder* recorder) : recorder_(recorder) { queue_.reserve(kReserve); }

void HostInput::key(pcv::Key k) { queue_.push_back({Input::Kind::key, k, 0, 0, 0}); }

void HostInput::move(int x, int y) {
  // Only the last place of a run of moves matters.
  if (!queue_.empty() && queue_.back().kind == Input::Kind::move) {
    queue_.back().x = x;
    queue_.back().y = y;
    return;
  }
  queue_.push_back({Input::Kind::move, {}, x, y, 0});
}

void HostInput::buttons(uint8_t held) { queue_.push_back({Input::Kind::buttons, {}, 0, 0, held}); }

void HostInput::action(uint8_t code) { queue_.push_back({Input::Kind::action, {}, 0, 0, code}); }

int HostInput::deliver(pcv::Machine& m, InputTime at) {
  uint8_t pressed_now = 0;
  int action = -1;
  size_t i = 0;
  for (; i < queue_.size(); ++i) {
    const Input& in = queue_[i];
    if (in.kind == Input::Kind::action) {
      action = in.held;
      ++i;
      break;
    }
    if (in.kind == Input::Kind::key) {
      // A key the BIOS queue cannot hold is lost, as on a PC: nothing waits behind it,
      // and the record leaves it out, so a replay loses it too.
      if (!m.keyboard.push(in.key)) {
        ++dropped_;
        continue;
      }
      if (recorder_ != nullptr) recorder_->key(at, in.key);
    } else if (in.kind == Input::Kind::move) {
      if (in.x == moved_x_ && in.y == moved_y_) continue;
      m.mouse_driver.host_move(in.x, in.y);
      moved_x_ = in.x;
      moved_y_ = in.y;
      if (recorder_ != nullptr) recorder_->mouse(at, in.x, in.y);
    } else {
      const uint8_t before = m.mouse_driver.buttons();
      if ((before & ~in.held & pressed_now) != 0) break;
      m.mouse_driver.host_buttons(in.held);
      for (const uint8_t bit : {pcv::kLeft, pcv::kRight, pcv::kMiddle}) {
        const bool down = (in.held & bit) != 0, was = (before & bit) != 0;
        if (down && !was) pressed_now = static_cast<uint8_t>(pressed_now | bit);
        if (recorder_ == nullptr || down == was) continue;
        if (down)
          recorder_->press(at, bit);
        else
          recorder_->release(at, bit);
      }
    }
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(i));
  return action;
}

}  // namespace host
