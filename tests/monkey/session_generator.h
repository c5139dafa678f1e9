#pragma once
// Seeded random sessions for the monkey test: clicks anywhere, on every
// button and key, right clicks on charges, chords, and long runs that reach
// the charge limit. The same seed gives the same script.

#include <cstdint>
#include <string>

namespace monkey {

struct SessionShape {
  int actions = 400;           // clicks and moves before the session ends
  int build_percent = 3;       // how often the build and demonstration buttons are hit
  int placement_percent = 25;  // how often a left click lands in the field
};

// A replay script.
std::string GenerateSession(uint64_t seed, const SessionShape& shape = {});

}  // namespace monkey
