#pragma once
// Code page 866 as the PC shows it: the standard PC character set below 128
// (with the pictures of the control codes) and the Cyrillic page above.

#include <cstdint>

namespace tools {

// The Unicode code point shown for a byte; 0 for byte 0, which shows nothing.
char32_t Cp866ToUnicode(uint8_t byte);

}  // namespace tools
