// The base of the fixtures that run code on the virtual PC: a fresh machine, installed
// for the PC interface, and the graphics library as a freshly loaded program's; both
// put back at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "gfx/gfx_state.h"
#include "pc/virtual/machine/machine.h"

namespace testsupport {

class MachineFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    pcv::install(nullptr);
    gfx::_reset_library_state();
  }

  // A fresh machine of `config`, installed in place of the previous one.
  pcv::Machine& boot(const pcv::Config& config) {
    pcv::install(nullptr);
    machine_ = std::make_unique<pcv::Machine>(config);
    pcv::install(machine_.get());
    return *machine_;
  }
  pcv::Machine& boot(pcv::Adapter adapter) {
    pcv::Config config;
    config.adapter = adapter;
    return boot(config);
  }
  pcv::Machine& m() { return *machine_; }

  std::unique_ptr<pcv::Machine> machine_;
};

}  // namespace testsupport
