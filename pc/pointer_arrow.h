#pragma once
// The pointer's arrow, drawn by each host over the picture and never into
// the framebuffer: 'X' black outline, '.' white, ' ' clear; the hot spot is
// the top-left corner.

#include <array>
#include <string_view>

namespace pc {

constexpr std::array<std::string_view, 16> kArrow{
    "X",        "XX",       "X.X",       "X..X",       "X...X",       "X....X",
    "X.....X",  "X......X", "X.......X", "X........X", "X.....XXXXX", "X..X..X",
    "X.X X..X", "XX  X..X", "X    X..X", "      XX",
};

}  // namespace pc
