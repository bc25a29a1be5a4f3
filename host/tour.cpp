/*
 * Builds a headless script that makes a fixed set of plots, and names the picture files the script
 * leaves behind. tour_script copies the table of lines and turns each picture entry into a shot
 * command with a path from kNames. tour_pictures lists the same names through the same path
 * helper, and tour_report prints that list, so script and report agree on the paths.
 */
#include "host/tour.h"

namespace host {

namespace {

// N in an "@N" entry is an index into this table. The entries come in the order the script takes
// its shots, which tour_pictures relies on.
const char* const kNames[] = {"henon.png", "henon-zoom.png", "kam-torus.png",
                              "gingerbreadman.png"};

// Both "out" and "out/" give "out/kam-torus.png"; an empty folder leaves the bare name.
std::string in(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The script, a line an entry; "@N" stands for a screenshot of picture N. Waits count
// input polls, and the plotting loop makes two per point.
const char* const kTour[] = {
    "# The Henon attractor with its default parameters, 300000 points.",
    "key 3", "type", "type", "key Space", "wait 600000", "@0",
    "# A zoom into the folds near (0.65, 0.19); a click in the middle of the new view",
    "# starts the orbit there and hides the mouse cursor.",
    "key z", "wait 20", "click 460 175", "wait 20", "mouse 500 205", "wait 20",
    "click 500 205", "wait 20", "click 320 240", "wait 600000", "@1",
    "# The KAM torus: ten orbits started along the x axis and above the origin.",
    "key Esc", "key 2", "type", "key Space", "wait 100",
    "click 345 240", "wait 100000", "click 370 240", "wait 100000",
    "click 394 240", "wait 100000", "click 419 240", "wait 100000",
    "click 443 240", "wait 100000", "click 456 240", "wait 100000",
    "click 468 240", "wait 100000", "click 480 240", "wait 100000",
    "click 320 180", "wait 100000", "click 320 160", "wait 100000", "@2",
    "# The Gingerbreadman from a point just left of the origin.",
    "key Esc", "key 1", "key Space", "wait 100", "click 222 304", "wait 600000", "@3",
    "key Esc", "key Esc",
};

}  // namespace

std::string tour_script(const std::string& dir) {
  std::string script;
  for (const char* line : kTour) {
    // One digit is read, so the index runs from 0 to 9: "@2" gives '2' - '0' = 2, kam-torus.png.
    if (line[0] == '@') script += "shot " + in(dir, kNames[line[1] - '0']);
    else script += line;
    script += '\n';
  }
  return script;
}

std::vector<std::string> tour_pictures(const std::string& dir) {
  std::vector<std::string> out;
  for (const char* n : kNames) out.push_back(in(dir, n));
  return out;
}

std::string tour_report(const std::string& dir) {
  std::string text = "The pictures are in " + dir + ":\n";
  for (const std::string& p : tour_pictures(dir)) text += "  " + p + "\n";
  return text;
}

}  // namespace host
