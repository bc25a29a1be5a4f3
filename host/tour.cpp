#include "host/tour.h"

namespace host {

namespace {

const char* const kNames[] = {"henon.png", "henon-zoom.png", "kam-torus.png", "gingerbreadman.png"};

std::string in(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::string tour_script(const std::string& dir) {
  // Waits count input polls; the plotting loop makes two per point.
  return "# The Henon attractor with its default parameters, 300000 points.\n"
         "key 3\ntype\ntype\nkey Space\nwait 600000\n"
         "shot " + in(dir, kNames[0]) + "\n"
         "# A zoom into the folds near (0.65, 0.19); a click in the middle of the new view\n"
         "# starts the orbit there and hides the mouse cursor.\n"
         "key z\nwait 20\nclick 460 175\nwait 20\nmouse 500 205\nwait 20\nclick 500 205\nwait 20\n"
         "click 320 240\nwait 600000\n"
         "shot " + in(dir, kNames[1]) + "\n"
         "# The KAM torus: ten orbits started along the x axis and above the origin.\n"
         "key Esc\nkey 2\ntype\nkey Space\nwait 100\n"
         "click 345 240\nwait 100000\nclick 370 240\nwait 100000\nclick 394 240\nwait 100000\n"
         "click 419 240\nwait 100000\nclick 443 240\nwait 100000\nclick 456 240\nwait 100000\n"
         "click 468 240\nwait 100000\nclick 480 240\nwait 100000\nclick 320 180\nwait 100000\n"
         "click 320 160\nwait 100000\n"
         "shot " + in(dir, kNames[2]) + "\n"
         "# The Gingerbreadman from a point just left of the origin.\n"
         "key Esc\nkey 1\nkey Space\nwait 100\nclick 222 304\nwait 600000\n"
         "shot " + in(dir, kNames[3]) + "\n"
         "key Esc\nkey Esc\n";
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
