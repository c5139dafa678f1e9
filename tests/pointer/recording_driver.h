#pragma once
// Test doubles behind interrupt 33h: a recorder of every call's registers,
// in front of a real driver model or of a bare return.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/mouse_driver.h"
#include "pointer/int33.h"
#include "pointer/mouse_services.h"
#include "pointer/pointer_services.h"

namespace pointer_test {

struct DriverCall {
  pointer::Registers in;   // as the handler received them
  pointer::Registers out;  // as it left them
};

// Records each call; passes it on to `behind`, or returns at once (what a
// vector leading to a bare return does) when there is nothing behind.
class RecordingHandler : public pointer::InterruptHandler {
 public:
  explicit RecordingHandler(pointer::InterruptHandler* behind = nullptr) : behind_(behind) {}

  void Interrupt(pointer::Registers& regs) override {
    DriverCall call{regs, {}};
    if (behind_) behind_->Interrupt(regs);
    call.out = regs;
    calls.push_back(call);
  }

  std::vector<int> Functions() const {
    std::vector<int> f;
    for (const DriverCall& c : calls) f.push_back(c.in.ax);
    return f;
  }

  std::vector<DriverCall> calls;

 private:
  pointer::InterruptHandler* behind_;
};

// Both service sets fresh as at program start, and no driver left installed.
class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pointer::MouseServices() = {};
    pointer::PointerServiceRegisters() = {};
  }
  void TearDown() override { pointer::SetMouseVector(nullptr); }

  // A real driver model behind a recorder.
  void InstallDriver() {
    recorder_ = RecordingHandler(&driver_);
    pointer::SetMouseVector(&recorder_);
  }

  pc::MouseDriver driver_;
  RecordingHandler recorder_;
};

}  // namespace pointer_test
