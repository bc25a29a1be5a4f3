// Shared fixture of the explorer suites: every test starts from the initial static
// state of the library and of the explorer (as a freshly loaded program) on a fresh
// virtual PC, and can run a program on it from a headless script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "explorer/maps.h"
#include "explorer/plot.h"
#include "gfx/gfx_state.h"
#include "host/headless_frontend.h"
#include "host/vram_dump.h"
#include "pc/virtual/machine/machine.h"
#include "support/budget.h"
#include "support/files.h"
#include "support/machine_fixture.h"
#if __has_include(<png.h>)  // not in the WebAssembly build, whose suites read no PNG files
#include "support/png.h"
#endif

namespace explorertest {

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

// Raw video memory as host::vram_bytes lays it out, read as the pixels of the
// graphics mode the explorer uses on each adapter.
struct GraphicsScreen {
  pcv::Adapter adapter;
  std::vector<uint8_t> vram;

  int width() const;
  int height() const;
  int pixel(int x, int y) const;  // the colour value in video memory
  PixelSet lit() const;           // every pixel that is not 0
};

inline int GraphicsScreen::width() const {
  switch (adapter) {
    case pcv::Adapter::cga: return 320;
    case pcv::Adapter::hercules: return 720;
    default: return 640;
  }
}

inline int GraphicsScreen::height() const {
  switch (adapter) {
    case pcv::Adapter::cga: return 200;
    case pcv::Adapter::hercules: return 348;
    case pcv::Adapter::vga: return 480;
    default: return 350;
  }
}

inline int GraphicsScreen::pixel(int x, int y) const {
  switch (adapter) {
    case pcv::Adapter::cga: {  // mode 4: two banks, 2 bits per pixel
      const size_t off = 0x2000 * (y & 1) + 80 * (y >> 1) + (x >> 2);
      return (vram.at(off) >> (6 - 2 * (x & 3))) & 3;
    }
    case pcv::Adapter::hercules: {  // four banks, 1 bit per pixel
      const size_t off = 0x2000 * (y & 3) + 90 * (y >> 2) + (x >> 3);
      return (vram.at(off) >> (7 - (x & 7))) & 1;
    }
    default: {  // four planes of 64 KB, 80 bytes a row
      const size_t off = 80 * y + (x >> 3);
      int colour = 0;
      for (int p = 0; p < 4; ++p)
        colour |= ((vram.at(p * 0x10000 + off) >> (7 - (x & 7))) & 1) << p;
      return colour;
    }
  }
}

inline PixelSet GraphicsScreen::lit() const {
  PixelSet s;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x)
      if (pixel(x, y) != 0) s.insert({x, y});
  return s;
}

#if __has_include(<png.h>)
using testsupport::kBlack;
using testsupport::kCyan;
using testsupport::read_png;
#endif
using testsupport::read_bytes;

// The headless frontend with a look at the machine whenever the script goes on.
class ProbingFrontend : public pcv::Frontend {
 public:
  ProbingFrontend(host::Script script, std::function<void(pcv::Machine&)> probe)
      : inner_(std::move(script)), probe_(std::move(probe)) {}
  void attach(pcv::Machine& m) {
    inner_.attach(m);
    m.set_frontend(this);
  }
  void frame(pcv::Machine& m) override { inner_.frame(m); }
  bool wait_input(pcv::Machine& m, int timeout_ms) override {
    if (probe_) probe_(m);
    return inner_.wait_input(m, timeout_ms);
  }
  void input_poll(pcv::Machine& m) override {
    if (probe_) probe_(m);
    inner_.input_poll(m);
  }

 private:
  host::HeadlessFrontend inner_;
  std::function<void(pcv::Machine&)> probe_;
};

class ExplorerFixture : public testsupport::MachineFixture {
 protected:
  void SetUp() override {
    gfx::_reset_library_state();
    explorer::reset_parameters();
  }
  void TearDown() override {
    MachineFixture::TearDown();
    explorer::reset_parameters();
    explorer::xmin = explorer::xmax = explorer::ymin = explorer::ymax = 0.0;
  }

  // A fresh machine, installed for the PC interface, with the library as freshly
  // loaded.
  pcv::Machine& boot(pcv::Adapter adapter, bool mouse = true) {
    gfx::_reset_library_state();
    pcv::Config config;
    config.adapter = adapter;
    config.mouse = mouse;
    pcv::install(nullptr);
    frontend_.reset();  // attached to the machine about to go
    return MachineFixture::boot(config);
  }

  // Exit status as the host gives it: the program's own, or 3 when the script was used
  // up while the program waited for a key.
  static constexpr int kInputExhausted = 3;

  // Runs `program` on the booted machine with input from `script` (the headless
  // frontend's language); returns the exit status. `probe`, when given, looks at the
  // machine each time the script is about to go on (before its next command runs). The
  // run is held to a budget of polls and frames.
  using Probe = std::function<void(pcv::Machine&)>;
  int run(const std::string& script, const std::function<int()>& program, Probe probe = {}) {
    frontend_ = std::make_unique<ProbingFrontend>(host::parse_script(script, "test script"),
                                                  std::move(probe));
    frontend_->attach(*machine_);
    testsupport::Budgeted held(*machine_);
    int status = 0;
    try {
      status = program();
    } catch (const pcv::ProgramExit& e) {
      status = e.status;
    } catch (const pcv::InputExhausted&) {
      status = kInputExhausted;
    }
    machine_->set_frontend(nullptr);
    return status;
  }

  const std::string& transcript() const { return machine_->console.transcript(); }

  // A file for the script's "vram" and "shot" actions, in a fresh folder of this test's
  // own (made when first asked for), so that no other test, run or checkout shares it.
  std::string temp_file(const std::string& name) {
    if (!temp_dir_) temp_dir_ = std::make_unique<testsupport::TempDir>();
    return temp_dir_->file(name);
  }
  // An empty folder in the same place.
  std::string temp_folder(const std::string& name) {
    if (!temp_dir_) temp_dir_ = std::make_unique<testsupport::TempDir>();
    return temp_dir_->folder(name);
  }

  GraphicsScreen screen_now() const { return {machine_->config().adapter, host::vram_bytes(*machine_)}; }
  GraphicsScreen screen_from(const std::string& path) const {
    return {machine_->config().adapter, read_bytes(path)};
  }

 private:
  std::unique_ptr<ProbingFrontend> frontend_;
  std::unique_ptr<testsupport::TempDir> temp_dir_;
};

}  // namespace explorertest
