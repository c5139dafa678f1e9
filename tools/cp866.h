#pragma once
// Code page 866 as the PC shows it: the standard PC character set below 128
// (with the pictures of the control codes) and the Cyrillic page above.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The Unicode code point shown for a byte; 0 for byte 0, which shows nothing.
char32_t Cp866ToUnicode(uint8_t byte);
// A second code point for the same figure, for fonts that draw it only under
// that one (the pointers at 10h and 11h); 0 where there is none.
char32_t Cp866AlternativeUnicode(uint8_t byte);

// UTF-8 text as code page 866 bytes; nullopt for malformed UTF-8 or a
// character the code page does not have.
std::optional<std::string> Utf8ToCp866(std::string_view utf8);

}  // namespace tools
