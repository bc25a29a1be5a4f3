// What the C++ side tells the page (web/page.js): the calls out of the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/transcript_writer.h"
#include "pc/virtual/machine/machine.h"
#include "pc/virtual/render/frame.h"

namespace web {

// The machine could not start, or stopped on a fault: the page shows `message`.
void page_failed(const std::string& message);
// The program is running.
void page_started();
// The program ended with `status`; `last_text` is the last line it printed.
void page_exited(int status, const std::string& last_text);
// The replayed script is used up, at the point where a headless run of it ends. The
// page is told the video memory and, of the console transcript so far (`transcript`
// and the machine's unfinished line), its length, digest and last lines.
void page_replay_done(const pcv::Machine& m, const host::TranscriptWriter& transcript);
// A screenshot: the frame as PNG (the bytes a headless `shot` writes) and the video
// memory at that moment.
void page_screenshot(const pcv::Frame& frame, const std::vector<uint8_t>& vram);
// The same, now.
void page_dump(const pcv::Machine& m, const host::TranscriptWriter& transcript);
// The session record file is flushed and may be read.
void page_record_ready();

// The last line of text in a console transcript, without its line end.
std::string last_line(const host::TranscriptWriter& transcript);

}  // namespace web
