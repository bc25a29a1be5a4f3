// What the window says over the picture and in its title: the notes (the program's
// end, the pause, a screenshot's name) drawn in the ROM's font, and the title's state.
#include <algorithm>

#include "host/window_frontend.h"
#include "host/x11_watch.h"

namespace host {

// Gathers the note lines from the window's state, renders them into one texture and keeps the
// title in step with the pause and the mouse grab. show_ended() stores the final text under mu_,
// wakes the window and blocks its caller until dismissed_ or closed_ is set. notes() rebuilds the
// list, and lines_changed() compares it with the copy draw_notes() last kept.
void WindowFrontend::show_ended(const pcv::Machine& m, int status, const std::vector<std::string>& last_lines) {
  if (closed_ || x11::window_gone()) return;
  submit(m, true);
  std::unique_lock lock(mu_);
  ended_lines_ = last_lines;
  ended_ = "Program ended (status " + std::to_string(status) +
           ") - press a key or close the window";
  dismissed_ = false;
  lock.unlock();
  wake();
  lock.lock();
  // The predicate is tested before sleeping, so a key press or close that lands while the lock is
  // released is not missed.
  cv_.wait(lock, [this] { return dismissed_ || closed_; });
}

bool WindowFrontend::lines_changed() { return notes() != notes_shown_; }

// Takes mu_ itself, so a caller must not already hold it.
std::vector<std::string> WindowFrontend::notes() {
  std::vector<std::string> lines;
  std::lock_guard lock(mu_);
  if (!ended_.empty()) {
    lines.insert(lines.end(), ended_lines_.begin(), ended_lines_.end());
    lines.push_back(ended_);
  }
  if (paused_) lines.push_back("Paused - press Pause to resume");
  if (!message_.empty()) lines.push_back(message_);
  return lines;
}

void WindowFrontend::set_title() {
  std::string t = title_;
  if (paused_) t += " (paused)";
  if (grabbed_) t += " - mouse grabbed, Ctrl+F10 releases";
  SDL_SetWindowTitle(window_, t.c_str());
}

void WindowFrontend::draw_notes(const std::vector<std::string>& lines) {
  // Recorded before anything can fail, so a failed texture is not retried until the lines change.
  notes_shown_ = lines;
  if (notes_texture_ != nullptr) SDL_DestroyTexture(notes_texture_);
  notes_texture_ = nullptr;
  if (lines.empty()) return;
  // The ROM's 8 x 16 characters, light on a dark band, one band a line.
  constexpr int kPad = 4, kLine = 16 + 2 * kPad;
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  notes_w_ = static_cast<int>(longest) * 8 + 4 * kPad;
  notes_h_ = static_cast<int>(lines.size()) * kLine;
  std::vector<uint32_t> px(static_cast<size_t>(notes_w_) * notes_h_, 0xD0000000u);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Centres each line: with a longest line of 10 characters the width is 96, so that line starts
    // at 8 and a 4-character one at 32.
    const int left = (notes_w_ - static_cast<int>(lines[i].size()) * 8) / 2;
    const int top = static_cast<int>(i) * kLine + kPad;
    for (size_t c = 0; c < lines[i].size(); ++c) {
      // The cast keeps character codes above 127 from becoming negative.
      const uint8_t* g = fonts_.glyph(16, static_cast<uint8_t>(lines[i][c]));
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col)
          if (g[row] & (0x80 >> col))
            px[static_cast<size_t>(top + row) * notes_w_ + left + static_cast<int>(c) * 8 + col] =
                0xFFFFFF55u;
    }
  }
  notes_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     notes_w_, notes_h_);
  if (notes_texture_ == nullptr) return;
  SDL_SetTextureBlendMode(notes_texture_, SDL_BLENDMODE_BLEND);
  SDL_UpdateTexture(notes_texture_, nullptr, px.data(), notes_w_ * static_cast<int>(sizeof(uint32_t)));
}

}  // namespace host
