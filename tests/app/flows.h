#pragma once
// Driver function sequences of the flows, as the pointer services make them:
// every set A operation starts with a function 3 that detects the driver.

#include <vector>

namespace apptest {

using Seq = std::vector<int>;

inline Seq operator+(Seq a, const Seq& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline const Seq kGetPos{3, 3};
inline const Seq kWindow{3, 7, 8};
inline const Seq kShowA{3, 1};
inline const Seq kHideA{3, 2};
inline const Seq kSetPos{3, 4};
inline const Seq kShowB{1}, kHideB{2};
inline const Seq kPoll{5};
inline const Seq kPollClick{5, 6};

inline const Seq kSetUp = Seq{0} + kWindow + kShowA;
inline const Seq kClickCycle = kGetPos + kPollClick + kGetPos;
inline const Seq kKeypadOpen = kWindow + kShowB + kSetPos;
inline const Seq kAfterDialog = kHideA + kWindow + kShowA;

// Toolbar clicks well inside the bars, and the keypad's OK.
constexpr int kToolbarY = 15;
constexpr int kExitX = 40, kClearX = 150, kBuildX = 290, kTaskX = 420, kDemoX = 550;
constexpr int kKeypadOkX = 370, kKeypadOkY = 245;

}  // namespace apptest
