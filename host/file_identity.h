// Which file a path names, links followed: so that no output of a session overwrites
// its script or another of its outputs, and so that an output named through a link,
// even one whose file is not there yet, is written where the link points.
#pragma once

#include <optional>
#include <string>

#include "host/headless_frontend.h"
#include "host/options.h"

namespace host {

// The path with every symbolic link in its last part followed, also a link to a file
// not made yet (at most 40 links deep, as the system follows them); the path as given
// when it names no link.
std::string follow_links(const std::string& path);

// open(2) for an output that never waits for a pipe's reader: a pipe nobody reads
// fails at once with ENXIO (open_reason says so), and the descriptor is left
// non-blocking for a pipe or a device, blocking for a file.
int open_output(const std::string& path, int flags, unsigned mode = 0666);
// The reason for a failed open_output, as messages give it.
std::string open_reason(int error);

// Throws ScriptError with the reason when an output of the session would overwrite
// its script or another of its outputs (the record, the transcript, a script's `shot`
// or `vram`): the same file, links followed. Devices are left out: two outputs may
// well go to /dev/null or a terminal.
void check_outputs(const Options& options, const std::string& script_path,
                   const std::optional<Script>& script);
// The same for a script checked as it is read (load_script's check): the options'
// files at once, the script's commands one by one as the returned check is given them.
CommandCheck output_check(const Options& options, const std::string& script_path,
                          const std::string& script_name = "");

}  // namespace host
