#include "host/window_frontend.h"

#include <algorithm>
#include <cstdlib>

#include "host/window_display.h"
#include "host/x11_watch.h"

namespace host {

// ---- The program's thread ----

WindowFrontend::WindowFrontend(const pcv::Machine& m, const WindowSettings& settings)
    : title_(window_title(m.config().adapter)),
      paced_(m.config().pace > 0),
      recorder_(settings.recorder),
      fonts_(m.fonts),
      wanted_scale_(settings.scale),
      input_(settings.recorder) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
    throw NoDisplay("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  pcv::render_frame(m, work_);
  submitted_ = picture_key(m, !work_.blinking.empty());
  program_cursor_ = submitted_.cursor;
  sharp_pixels_ = settings.sharp;
  pending_ = work_;
  thread_ = std::thread([this, first = work_, settings]() mutable { display_main(std::move(first), settings); });
  std::unique_lock lock(mu_);
  cv_.wait(lock, [this] { return started_; });
  if (!start_error_.empty()) {
    const std::string why = start_error_;
    lock.unlock();
    thread_.join();
    throw NoDisplay(why);
  }
}

WindowFrontend::~WindowFrontend() {
  {
    // Set before the wake, so the window's thread finds quit_ in the round that the event starts.
    std::lock_guard lock(mu_);
    quit_ = true;
  }
  if (x11::display_lost()) {
    thread_.detach();  // on a dead connection: left alone to the process's end
    return;
  }
  wake();
  thread_.join();
}

// Makes SDL_WaitEventTimeout return in the window's thread. The event carries nothing and handle()
// ignores it; the news is in the members set under mu_ beforehand. Type 0 means that no event type
// is registered, and nothing is pushed.
void WindowFrontend::wake() {
  SDL_Event e{};
  e.type = wake_event_;
  if (e.type != 0) SDL_PushEvent(&e);
}

// Sets the flag and wakes the program's thread, which leaves by the exception from check_closed().
// The window itself stays until the destructor runs.
void WindowFrontend::close() {
  {
    std::lock_guard lock(mu_);  // so that no waiter misses it
    closed_ = true;
  }
  cv_.notify_all();
}

// Called on the program's thread at each frame and around its waits, so that a close unwinds the
// program from there.
void WindowFrontend::check_closed() const {
  if (closed_) throw WindowClosed{};
}

namespace {

// An empty span has to be passed over, not merged: {0, 0} taken together with {120, 136} would
// otherwise grow to {0, 136}.
pcv::RowSpan joined(pcv::RowSpan a, pcv::RowSpan b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

// Both frames must have the same size, which the callers test first. bottom is exclusive: rows 10
// to 12 at width 640 are the pixels from 6400 up to, not including, 7680.
void copy_rows(const pcv::Frame& from, pcv::RowSpan rows, pcv::Frame& to) {
  const size_t w = static_cast<size_t>(from.width);
  std::copy(from.pixels.begin() + rows.top * w, from.pixels.begin() + rows.bottom * w,
            to.pixels.begin() + rows.top * w);
  to.pixel_aspect = from.pixel_aspect;
}

}  // namespace

void WindowFrontend::submit(const pcv::Machine& m, bool always) {
  const PictureKey now = picture_key(m, !work_.blinking.empty());
  if (!always && now == submitted_) return;
  PictureKey clock_aside = now;
  clock_aside.blink_phase = submitted_.blink_phase;
  const bool clock_only = !always && clock_aside == submitted_;
  submitted_ = now;
  if (program_cursor_.exchange(now.cursor) != now.cursor) wake();  // the host pointer follows
  pcv::RowSpan changed;
  if (clock_only) {
    // Only the blink clock moved: only the rows that follow it are drawn again.
    changed = pcv::render_frame(m, work_, work_.blinking);
  } else {
    pcv::render_frame(m, next_);
    changed = changed_rows(next_, work_);
    std::swap(next_, work_);
  }
  if (!changed.empty()) hand_over(changed);
}

// The window's thread may not have taken the last hand-over yet, so the new rows are joined to
// those still waiting and none are lost. A picture of another size replaces the pending one whole.
void WindowFrontend::hand_over(pcv::RowSpan changed) {
  {
    std::lock_guard lock(mu_);
    if (pending_.fits(work_.width, work_.height)) {
      copy_rows(work_, changed, pending_);
      pending_rows_ = joined(pending_rows_, changed);
    } else {
      pending_ = work_;
      pending_rows_ = {0, work_.height};
    }
    pending_new_ = true;
  }
  // Outside the lock, so the woken thread does not run straight into it.
  wake();
}

// Hands queued input to the machine, stamped with the poll count and whether the program was
// blocked waiting for it. It stops at each screenshot request, so that the picture is taken at
// that place in the order of input, and then goes on with what was queued behind it.
void WindowFrontend::deliver(pcv::Machine& m, bool blocked) {
  const InputTime at{m.input_polls(), blocked};
  for (;;) {
    int action = -1;
    {
      std::lock_guard lock(mu_);
      action = input_.deliver(m, at);
      // Worked out again under the lock, so an event queued by the window's thread at this moment
      // is not forgotten.
      input_waiting_ = !input_.empty();
    }
    if (action < 0) return;
    // Outside the lock: screenshot() takes mu_ itself, and a std::mutex cannot be locked twice by
    // one thread.
    screenshot(m, action == kShotAsShown, at);
  }
}

void WindowFrontend::hold(pcv::Machine& m) {
  // The machine stands still; screenshots asked for meanwhile are taken here.
  while (paused_) {
    check_closed();
    {
      std::unique_lock lock(mu_);
      // paused_ changes without mu_ held, so a notification can fall between the test and the
      // wait. The time limit bounds the delay to a tenth of a second.
      cv_.wait_for(lock, std::chrono::milliseconds(100),
                   [this] { return !paused_ || closed_ || input_waiting_; });
    }
    deliver(m, false);
  }
  check_closed();
}

// Input goes in at the program's next input poll, not in the middle of whatever the
// tick interrupted: that is a point a headless replay can name exactly.
void WindowFrontend::frame(pcv::Machine& m) {
  // Kept for sleep_until(), which stretches an idle program's short sleeps to this moment.
  next_frame_ = Clock::now() + pcv::TickState::kFramePeriod;
  check_closed();
  if (paused_) hold(m);
  submit(m, false);
  // One more than the polls made so far: after 500 polls the alarm is set for number 501, where
  // input_poll() takes the input.
  if (input_waiting_) m.set_poll_alarm(m.input_polls() + 1);
}

void WindowFrontend::input_poll(pcv::Machine& m) {
  // A count that is never reached: the alarm stays off until a later frame finds input waiting.
  m.set_poll_alarm(UINT64_MAX);
  deliver(m, false);
}

// Host input reaches a polling program only after a frame (above), so an idle machine
// has nothing to wake for before the next one: its short sleeps last until then,
// which spares it most of its wake-ups. Not with input that a frame has let in (the
// program takes it at its next poll), nor under a pace, which keeps its own schedule.
void WindowFrontend::sleep_until(Clock::time_point t) {
  // With the next frame 14 ms away, a sleep of 1 ms lasts the full 14 ms; with input waiting or
  // under a pace it lasts 1 ms.
  std::this_thread::sleep_until(paced_ || input_waiting_ ? t : std::max(t, next_frame_));
}

// Waits for input, a close, a pause or the end of the timeout, whichever comes first; a negative
// timeout counts as 0. A pause ends the wait so that hold() can stop the machine at once. What is
// delivered afterwards is stamped as taken by a blocked program, also when it was queued before
// the wait.
bool WindowFrontend::wait_input(pcv::Machine& m, int timeout_ms) {
  check_closed();
  {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(std::max(timeout_ms, 0)),
                 [this] { return input_waiting_ || closed_ || paused_; });
  }
  check_closed();
  if (paused_) hold(m);
  deliver(m, true);
  return true;
}

// ---- The window's thread: its events, and the pictures handed over ----

void WindowFrontend::display_main(pcv::Frame first, WindowSettings settings) {
  const bool ok = open(first, settings);
  {
    std::lock_guard lock(mu_);
    started_ = true;
  }
  cv_.notify_all();
  if (!ok) return;
  for (;;) {
    int timeout = 500;
    {
      std::lock_guard lock(mu_);
      if (!message_.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(message_until_ - Clock::now());
        timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 1, 500));
      }
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
    }
    if (x11::window_gone() && !gone_) {
      gone_ = true;
      closed_ = true;
      cv_.notify_all();
    }
    bool redraw = stale_;
    {
      std::lock_guard lock(mu_);
      if (quit_) break;
      if (pending_new_) {
        pending_new_ = false;
        if (!frame_.fits(pending_.width, pending_.height)) {
          frame_ = pending_;
          upload_ = redraw = stale_ = true;
        } else if (!pending_rows_.empty()) {
          // The rows that changed: a blinking cursor is a few of them.
          copy_rows(pending_, pending_rows_, frame_);
          dirty_top_ = upload_ ? 0 : std::min(dirty_top_, pending_rows_.top);
          dirty_bottom_ = upload_ ? frame_.height : std::max(dirty_bottom_, pending_rows_.bottom);
          upload_ = redraw = true;
        }
        pending_rows_ = {0, 0};
      }
      if (!message_.empty() && Clock::now() >= message_until_) message_.clear();
    }
    if (lines_changed()) redraw = true;
    if (!gone_) fit_frame();
    if (!gone_ && program_cursor_ != cursor_seen_) pointer_again();
    if (redraw && !gone_) {
      refit();
      draw();
    }
  }
  close_window();
}

}  // namespace host
