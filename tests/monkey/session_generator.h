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

// A script of whole steps, each back on the workbench: charges placed with
// typed values (the charge keypad), deleted, builds at typed potentials
// (the potential keypad) and demonstrations, the task dialog; between two
// and eighteen charges stand, so the session builds over many charges and
// never meets the charge limit. About actions clicks.
std::string GenerateBuildSession(uint64_t seed, int actions);

}  // namespace monkey
