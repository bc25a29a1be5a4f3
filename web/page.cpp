#include "web/page.h"

#include <emscripten.h>

#include "host/png_writer.h"

namespace web {

namespace {

// clang-format off
EM_JS(void, js_failed, (const char* message), { Module.page.failed(UTF8ToString(message)); });
EM_JS(void, js_started, (), { Module.page.started(); });
EM_JS(void, js_exited, (int status, const char* text), {
  Module.page.exited(status, UTF8ToString(text));
});
EM_JS(void, js_state, (int what, const uint8_t* vram, int vram_size, const char* transcript), {
  Module.page.state(what, HEAPU8.slice(vram, vram + vram_size), UTF8ToString(transcript));
});
EM_JS(void, js_screenshot, (const uint32_t* pixels, int w, int h, unsigned dx, unsigned dy,
                            const uint8_t* vram, int vram_size), {
  const png = Module.page.png(HEAPU8.subarray(pixels, pixels + w * h * 4), w, h, dx, dy);
  Module.page.screenshot(png, HEAPU8.slice(vram, vram + vram_size));
});
EM_JS(void, js_record_ready, (), { Module.page.recordReady(); });
EM_JS(int, js_write_png, (const char* path, const uint32_t* pixels, int w, int h, unsigned dx,
                          unsigned dy), {
  try {
    FS.writeFile(UTF8ToString(path),
                 Module.page.png(HEAPU8.subarray(pixels, pixels + w * h * 4), w, h, dx, dy));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

enum State : int { kReplayDone = 1, kDump = 2 };

void state(State what, const std::vector<uint8_t>& vram, const std::string& transcript) {
  js_state(what, vram.data(), static_cast<int>(vram.size()), transcript.c_str());
}

}  // namespace

void page_failed(const std::string& message) { js_failed(message.c_str()); }
void page_started() { js_started(); }
void page_exited(int status, const std::string& last_text) {
  js_exited(status, last_text.c_str());
}
void page_replay_done(const std::vector<uint8_t>& vram, const std::string& transcript) {
  state(kReplayDone, vram, transcript);
}
void page_dump(const std::vector<uint8_t>& vram, const std::string& transcript) {
  state(kDump, vram, transcript);
}
void page_record_ready() { js_record_ready(); }

void page_screenshot(const pcv::Frame& f, const std::vector<uint8_t>& vram) {
  const host::PixelDensity d = host::density_for_aspect(f.pixel_aspect);
  js_screenshot(f.pixels.data(), f.width, f.height, d.x, d.y, vram.data(),
                static_cast<int>(vram.size()));
}

std::string last_line(const std::string& transcript) {
  // Lines end in CR LF; trailing blank lines and spaces are no text.
  size_t end = transcript.find_last_not_of(" \r\n");
  if (end == std::string::npos) return {};
  const size_t start = transcript.find_last_of("\r\n", end);
  return transcript.substr(start == std::string::npos ? 0 : start + 1,
                           end + 1 - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace web

namespace host {

// The page's PNG writer: the same encoder as the page's screenshots, which writes the
// bytes libpng writes for the same frame.
void write_png(const std::string& path, const pcv::Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    throw std::runtime_error(path + ": no screen to write");
  const PixelDensity d = density_for_aspect(frame.pixel_aspect);
  if (!web::js_write_png(path.c_str(), frame.pixels.data(), frame.width, frame.height, d.x, d.y))
    throw std::runtime_error(path + ": write failed");
}

}  // namespace host
