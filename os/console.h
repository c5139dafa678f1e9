#pragma once
// The text console of the PC.

namespace os {

// Clears the text screen; does nothing unless standard output is a terminal.
void ClearTextScreen();

}  // namespace os
