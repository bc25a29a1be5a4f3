#include "web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "host/vram_dump.h"
#include "web/page.h"

namespace web {

namespace {

// The page's events, as web/page.js queues them.
enum Event : int {
  kNone = 0,
  kKey = 1,      // v[0] alt, v[1] ctrl, text: the key's name or character
  kMove = 2,     // v[0], v[1]: screen pixels
  kButtons = 3,  // v[0]: the buttons held, pcv::MouseButton bits
  kPause = 4,    // pause or resume
  kShot = 5,     // a screenshot
  kDump = 6,     // the video memory, for the page's tests
  kRecord = 7,   // the session so far, for a download
};

// clang-format off
EM_JS(void, page_yield, (int ms), {
  Asyncify.handleSleep(function(wake) { Module.page.sleep(ms, wake); });
});
EM_JS(int, page_next_event, (int* v, char* text, int cap), {
  const e = Module.page.events.shift();
  if (!e) return 0;
  HEAP32[v >> 2] = e.a | 0;
  HEAP32[(v >> 2) + 1] = e.b | 0;
  stringToUTF8(e.text || "", text, cap);
  return e.kind;
});
// Rows y to y + rows - 1 of the picture are new; columns x to x + cols - 1 changed in them.
EM_JS(void, page_show, (const uint32_t* rgba, int w, int h, double aspect, int cursor, int x,
                        int y, int cols, int rows), {
  Module.page.show(HEAPU8.subarray(rgba + y * w * 4, rgba + (y + rows) * w * 4), w, h, aspect,
                   cursor, x, y, cols, rows);
});
EM_JS(void, page_paused, (int on), { Module.page.paused(on); });
EM_JS(void, page_line_input, (int on), { Module.page.lineInput(on); });
EM_JS(void, page_screen_words, (const char* lines, const char* points), {
  Module.page.screenWords(UTF8ToString(lines), UTF8ToString(points));
});
// clang-format on

}  // namespace

WebFrontend::WebFrontend(host::Recorder* recorder, std::unique_ptr<host::HeadlessFrontend> replay,
                         const host::TranscriptWriter& transcript)
    : recorder_(recorder), replay_(std::move(replay)), transcript_(transcript), input_(recorder) {}

void WebFrontend::attach(pcv::Machine& m) {
  machine_ = &m;
  if (replay_) {
    // The replay's commands due before the first poll run as in a headless run; its
    // alarm is kept, the frontend is this one.
    replay_->attach(m);
    const uint64_t alarm = m.poll_alarm();
    m.set_frontend(this);
    m.set_poll_alarm(alarm);
  } else {
    m.set_frontend(this);
  }
  present(m);
  tell_words(m);
}

void WebFrontend::tell_words(const pcv::Machine& m) {
  ScreenWords w = screen_words(m);
  const bool lines = w.lines != said_.lines;
  const auto now = std::chrono::steady_clock::now();
  const bool points = w.points != said_.points &&
                      (lines || w.points.empty() || now - points_said_ >= std::chrono::seconds(1));
  if (!lines && !points) return;
  if (lines) said_.lines = std::move(w.lines);
  if (points) {
    said_.points = std::move(w.points);
    points_said_ = now;
  }
  page_screen_words(said_.lines.c_str(), said_.points.c_str());
}

void WebFrontend::present(const pcv::Machine& m) {
  render(m, frame_);
  const int w = frame_.width, h = frame_.height;
  // The rows that changed; all of them on a new or stale picture.
  pcv::RowSpan rows{0, h};
  if (!stale_) {
    rows = host::changed_rows(frame_, shown_);
    if (rows.empty()) {
      if (still_frames_ < kStillFrames) ++still_frames_;
      return;
    }
  }
  still_frames_ = 0;
  shown_.pixels.swap(frame_.pixels);  // the next render writes every pixel again
  shown_.width = w;
  shown_.height = h;
  stale_ = false;
  // 0xAARRGGBB words to the canvas's bytes R, G, B, A (little-endian words 0xAABBGGRR).
  canvas_.resize(shown_.pixels.size());
  for (size_t i = static_cast<size_t>(rows.top) * w, end = static_cast<size_t>(rows.bottom) * w; i < end;
       ++i) {
    const uint32_t p = shown_.pixels[i];
    canvas_[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
  }
  page_show(canvas_.data(), w, h, frame_.pixel_aspect, m.mouse_driver.cursor_visible() ? 1 : 0, 0,
            rows.top, w, rows.bottom - rows.top);
}

void WebFrontend::render(const pcv::Machine& m, pcv::Frame& f, bool still) const {
  // The mouse driver maps host positions by the picture last composed. A headless run
  // composes one only at its script's shots, so while the page replays a script its
  // own pictures leave the driver's note as it was: the script's clicks land where the
  // headless run's do, whichever frames the page happened to show meanwhile.
  const pcv::MouseDriver::Display noted = m.mouse_driver.noted_display();
  if (still)
    pcv::render_still(m, f);
  else
    pcv::render_frame(m, f);
  if (replaying()) m.mouse_driver.note_display(noted);
}

void WebFrontend::present_phase(const pcv::Machine& m) {
  const uint32_t p = phase(m);
  if ((phases_known_ & (1u << p)) == 0) {
    present(m);
    phases_[p] = canvas_;
    phases_known_ |= 1u << p;
    return;
  }
  show_changed(m, phases_[p]);
}

void WebFrontend::show_changed(const pcv::Machine& m, const std::vector<uint32_t>& rgba) {
  const int w = frame_.width, h = frame_.height;
  if (rgba.size() != canvas_.size() || w <= 0) return;
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const uint32_t* a = rgba.data() + static_cast<size_t>(y) * w;
    const uint32_t* b = canvas_.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      if (a[x] == b[x]) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x);
      y0 = std::min(y0, y), y1 = y;
    }
  }
  if (y1 < 0) return;
  canvas_ = rgba;
  stale_ = true;  // shown_ is not what the canvas shows now
  page_show(canvas_.data(), w, h, frame_.pixel_aspect, m.mouse_driver.cursor_visible() ? 1 : 0,
            x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

bool WebFrontend::yield(pcv::Machine& m, int ms) {
  if (m.console.reading_line() != line_input_) {
    line_input_ = !line_input_;
    page_line_input(line_input_ ? 1 : 0);
  }
  page_yield(std::max(ms, 0));
  return pump(m);
}

void WebFrontend::screenshot(const pcv::Machine& m, host::InputTime at) {
  pcv::Frame f;
  render(m, f, true);
  page_screenshot(f, host::vram_bytes(m));
  if (recorder_ != nullptr) recorder_->screenshot(at, "page screenshot");
}

bool WebFrontend::pump(pcv::Machine& m) {
  int v[2] = {0, 0};
  char text[32];
  bool any = false;
  for (int kind; (kind = page_next_event(v, text, sizeof text)) != kNone;) {
    any = true;
    switch (kind) {
      case kPause:
        paused_ = !paused_;
        page_paused(paused_ ? 1 : 0);
        break;
      case kShot:
        if (blocked_ || paused_) {  // now: the picture stands still
          screenshot(m, {m.input_polls(), blocked_});
        } else {
          // At the program's next input poll: a point a replay can name exactly.
          shot_due_ = true;
          m.set_poll_alarm(m.input_polls() + 1);
        }
        break;
      case kDump:
        page_dump(m, transcript_);
        break;
      case kRecord:
        if (recorder_ != nullptr) recorder_->flush();
        page_record_ready();
        break;
      default:
        if (paused_ || replaying()) break;  // the machine takes no input now
        if (kind == kKey) {
          pcv::Key k;
          if (host::map_key_name(text, v[0] != 0, v[1] != 0, k)) input_.key(k);
        } else if (kind == kMove) {
          // Screen pixels of the displayed picture, clamped to it.
          input_.move(std::clamp(v[0], 0, std::max(frame_.width - 1, 0)),
                      std::clamp(v[1], 0, std::max(frame_.height - 1, 0)));
        } else if (kind == kButtons) {
          held_ = static_cast<uint8_t>(v[0] & (pcv::kLeft | pcv::kRight | pcv::kMiddle));
          input_.buttons(held_);
        }
        break;
    }
  }
  return any;
}

void WebFrontend::frame(pcv::Machine& m) {
  // One turn of the page's event loop a frame: it draws and delivers its events. A
  // program that waited for a key or slept since the last frame gave it that turn.
  const bool waiting = waited_, slept = slept_;
  waited_ = slept_ = false;
  const bool input = waiting || slept ? pump(m) : yield(m, 0);
  if (paused_) {
    stale_ = true;
    present(m);
    while (paused_) yield(m, 100);  // the machine stands still; the page stays live
  }
  // A program waiting for a key, or an idle one with the mouse cursor as it was,
  // changes nothing but the blink phases once its picture is shown: each phase's
  // picture is rendered once. A picture that has stood still a while is looked at on
  // every fourth frame only.
  ++frames_;
  const bool idle = after_sleep_ && !input;
  after_sleep_ = false;
  if (!waiting || input) settled_ = false;
  if (!idle) idle_shown_ = false;
  const bool still =
      waiting ? settled_ : idle && idle_shown_ && host::picture_key(m, false) == idle_picture_;
  if (!still) phases_known_ = 0;
  if (still) {
    if (m.frame_count() % kBlinkStep == 0) present_phase(m);
  } else if (waiting || idle || input || still_frames_ < kStillFrames ||
             frames_ % kStillStride == 0) {
    present(m);
    if ((waiting && !input) || idle) {
      // The picture the phase cache starts from.
      settled_ = waiting;
      idle_shown_ = idle;
      idle_picture_ = host::picture_key(m, false);
      phases_[phase(m)] = canvas_;
      phases_known_ = 1u << phase(m);
    }
  }
  tell_words(m);
  if (!input_.empty() || shot_due_) m.set_poll_alarm(m.input_polls() + 1);
}

void WebFrontend::replay_done(pcv::Machine& m) {
  replay_.reset();
  page_replay_done(m, transcript_);
  m.set_poll_alarm(m.input_polls() + 1);
}

void WebFrontend::input_poll(pcv::Machine& m) {
  if (shot_due_) {
    shot_due_ = false;
    screenshot(m, {m.input_polls(), false});
  }
  if (replay_) {
    try {
      replay_->input_poll(m);  // which keeps the alarm its script needs
      return;
    } catch (const pcv::InputExhausted&) {
      // Where the headless run of the script ends: the page goes on live from here.
      replay_done(m);
    }
  } else {
    m.set_poll_alarm(UINT64_MAX);
  }
  deliver(m, false);
}

void WebFrontend::deliver(pcv::Machine& m, bool blocked) {
  if (input_.empty()) return;
  // The driver maps positions onto text cells by the picture last composed: compose
  // the one on screen now.
  pcv::render_frame(m, frame_);
  input_.deliver(m, {m.input_polls(), blocked});
}

bool WebFrontend::wait_input(pcv::Machine& m, int timeout_ms) {
  if (replay_) {
    if (replay_->wait_input(m, timeout_ms)) return true;
    replay_done(m);  // where the headless run ends, blocked on a key
  }
  blocked_ = true;
  // Once its picture is shown, a program blocked on a key changes nothing on screen
  // before the next blink phase: the frames until then are only counted, and the page
  // sleeps through them (its input still ends the sleep at once).
  using Clock = std::chrono::steady_clock;
  const uint32_t skip = settled_ && !paused_ ? (kBlinkStep - m.frame_count() % kBlinkStep) % kBlinkStep : 0;
  const Clock::time_point first = Clock::now() + std::chrono::milliseconds(timeout_ms);
  const auto period = pcv::TickState::kFramePeriod;
  const auto until = std::chrono::ceil<std::chrono::milliseconds>(first + skip * period - Clock::now());
  waited_ = !yield(m, static_cast<int>(until.count()));
  if (skip > 0) {
    // The frames due meanwhile but the last, which the machine shows now.
    const Clock::time_point now = Clock::now();
    const uint32_t due = now < first ? 0 : static_cast<uint32_t>((now - first) / period);
    for (uint32_t i = 0; i < std::min(due, skip); ++i) m.advance_frame();
  }
  blocked_ = false;
  if (!paused_) deliver(m, true);
  return true;
}

void WebFrontend::sleep_until(std::chrono::steady_clock::time_point t) {
  if (machine_ == nullptr) return;
  pcv::Machine& m = *machine_;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  if (m.config().pace > 0 || paused_ || replaying()) {
    // The idle sleep is time the page gets: its input is taken in meanwhile. A frame's
    // time at least: page input still wakes it at once, and the tab stays quiet.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - start);
    if (left.count() > 0) {
      yield(m, static_cast<int>(std::clamp<int64_t>(left.count(), kMinSleepMs, 1000)));
      slept_ = true;
    }
    return;
  }
  // Unpaced, the machine sleeps only when the program has been idle a while: nothing
  // on screen changes until the next blink phase but the program's own doing once it
  // runs again, which page input lets it do at once. So the page sleeps past the next
  // frame (which the machine then shows with nothing run between: an idle frame) and,
  // once an idle frame is shown, to the next blink phase, counting the frames between.
  const auto period = pcv::TickState::kFramePeriod;
  const uint32_t skip = idle_shown_ ? (kBlinkStep - m.frame_count() % kBlinkStep) % kBlinkStep : 0;
  const auto until = std::chrono::ceil<std::chrono::milliseconds>(start + (skip + 1) * period - Clock::now());
  yield(m, static_cast<int>(until.count()) + 1);
  slept_ = true;
  // Past start + period the machine's next frame is due (it is never further off).
  const auto frames = (Clock::now() - start) / period;
  if (frames < 1) return;
  for (int64_t i = 1; i < frames && i <= skip; ++i) m.advance_frame();
  after_sleep_ = true;
}

}  // namespace web
