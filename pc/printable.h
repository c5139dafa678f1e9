#pragma once
// Text from outside (a script's words, file names) as a message shows it:
// cut short, with what a terminal would not show plainly escaped as \xNN,
// so that a binary file or a huge token cannot flood or garble the terminal.
// Valid UTF-8 letters (Cyrillic file names) stay as they are.

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// At most this many bytes of a word are echoed.
constexpr size_t kEchoedWordBytes = 40;
// ... and of a file name.
constexpr size_t kEchoedPathBytes = 300;

// text escaped, cut after at most limit bytes (at a character's end) and
// then ended with "...". quote_marks: '"' and '\' are escaped too.
std::string Printable(std::string_view text, size_t limit = kEchoedPathBytes,
                      bool quote_marks = false);
// A word in double quotes; a cut word is followed by its length in bytes.
std::string Quoted(std::string_view word);

}  // namespace pc
