#pragma once
// --record: every action the real mouse driver takes is written as a line of
// a replay script, so that a recorded lesson replays to the same screens.

#include <cstdio>
#include <memory>
#include <string>

#include "host/mouse_driver.h"

namespace host {

class SessionRecorder {
 public:
  // nullptr when the file cannot be created.
  static std::unique_ptr<SessionRecorder> Create(const std::string& path);
  ~SessionRecorder();

  void Move(int x, int y);
  void Press(Button b);
  void Release(Button b);

 private:
  explicit SessionRecorder(FILE* file) : file_(file) {}
  void Line(const std::string& text);
  FILE* file_;
};

}  // namespace host
