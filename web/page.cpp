/*
 * Passes the machine's news to handlers on the page's `Module.page` object: plain C++ functions
 * wrap EM_JS imports, which turn heap pointers and C strings into JavaScript values. Both state
 * reports go through one helper that counts and hashes the console's unfinished line along with
 * the written transcript. Screenshots and the PNG file writer share the page's encoder.
 */
#include "web/page.h"

#include <emscripten.h>

#include <cstdio>

#include "host/png_writer.h"
#include "host/vram_dump.h"

namespace web {

namespace {

// clang-format off
EM_JS(void, js_failed, (const char* message), { Module.page.failed(UTF8ToString(message)); });
EM_JS(void, js_started, (), { Module.page.started(); });
EM_JS(void, js_exited, (int status, const char* text), {
  Module.page.exited(status, UTF8ToString(text));
});
// `slice` copies the video memory, so the page can keep it after the caller's vector is freed.
EM_JS(void, js_state, (int what, const uint8_t* vram, int vram_size, double length,
                      const char* digest, const char* last), {
  Module.page.state(what, HEAPU8.slice(vram, vram + vram_size),
                    { length, digest: UTF8ToString(digest), last: UTF8ToString(last) });
});
// The pixels are passed to the encoder as a view of the heap, w * h * 4 bytes without a copy, good
// only during this call; the video memory is copied.
EM_JS(void, js_screenshot, (const uint32_t* pixels, int w, int h, unsigned dx, unsigned dy,
                            const uint8_t* vram, int vram_size), {
  const png = Module.page.png(HEAPU8.subarray(pixels, pixels + w * h * 4), w, h, dx, dy);
  Module.page.screenshot(png, HEAPU8.slice(vram, vram + vram_size));
});
EM_JS(void, js_record_ready, (), { Module.page.recordReady(); });
// A JavaScript exception ends here as 0, so the C++ caller can raise its own error with the path.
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

// The transcript's last lines a dump carries, one a line.
constexpr size_t kShownLines = 5;

void state(State what, const pcv::Machine& m, const host::TranscriptWriter& transcript) {
  const std::vector<uint8_t> vram = host::vram_bytes(m);
  const std::string& unfinished = m.console.transcript();
  char digest[17];
  // The hash runs on from the transcript's digest over the unfinished line; 16 hex digits and the
  // terminator fill the 17 bytes.
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(host::fnv1a(transcript.digest(), unfinished)));
  std::string last;
  for (const std::string& l : transcript.last_lines(kShownLines)) last += l + "\n";
  js_state(what, vram.data(), static_cast<int>(vram.size()),
           static_cast<double>(transcript.size() + unfinished.size()), digest, last.c_str());
}

}  // namespace

void page_failed(const std::string& message) { js_failed(message.c_str()); }
void page_started() { js_started(); }
void page_exited(int status, const std::string& last_text) {
  js_exited(status, last_text.c_str());
}
void page_replay_done(const pcv::Machine& m, const host::TranscriptWriter& transcript) {
  state(kReplayDone, m, transcript);
}
void page_dump(const pcv::Machine& m, const host::TranscriptWriter& transcript) {
  state(kDump, m, transcript);
}
void page_record_ready() { js_record_ready(); }

void page_screenshot(const pcv::Frame& f, const std::vector<uint8_t>& vram) {
  const host::PixelDensity d = host::density_for_aspect(f.pixel_aspect);
  js_screenshot(f.pixels.data(), f.width, f.height, d.x, d.y, vram.data(),
                static_cast<int>(vram.size()));
}

std::string last_line(const host::TranscriptWriter& w) {
  const std::vector<std::string> lines = w.last_lines(1);
  if (lines.empty()) return {};
  // A line that returned its carriage shows its text from there on.
  const std::string& line = lines.back();
  // Trailing blanks and carriage returns go first, or a line ending in one would come out empty.
  // For "10%\r20%\r", end is 6, the return before it is at 3, and the result is "20%".
  const size_t end = line.find_last_not_of(" \r");
  if (end == std::string::npos) return {};
  const size_t start = line.find_last_of('\r', end);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  return line.substr(from, end + 1 - from);
}

}  // namespace web

namespace host {

// The page's PNG writer: the same encoder as the page's screenshots, which writes the
// bytes libpng writes for the same frame.
void write_png(const std::string& path, const pcv::Frame& frame) {
  // The encoder reads width * height pixels straight from the heap, so the count must match
  // exactly: 320 by 200 needs 64000.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    throw std::runtime_error(path + ": no screen to write");
  const PixelDensity d = density_for_aspect(frame.pixel_aspect);
  if (!web::js_write_png(path.c_str(), frame.pixels.data(), frame.width, frame.height, d.x, d.y))
    throw std::runtime_error(path + ": write failed");
}

}  // namespace host
