#pragma once
#include <string>

namespace zelk::test {

// An X server without a screen (Xvfb, 1024 x 768, 24 bits) for the tests that open real
// windows.  Started on first use, once per test program, and stopped when the program
// ends; DISPLAY then names it.  False, with the reason, when Xvfb cannot be started:
// the tests skip.
bool useXvfb(std::string& why);

} // namespace zelk::test
