#pragma once
#include <string>
#include <vector>

namespace zelk::app {

// The project's version (the one number of the top-level CMakeLists.txt).
const char* versionNumber();

// One line per library the program runs on, each made by the library's own small
// function (name, version linked at run time, version built with), in a fixed order.
std::vector<std::string> libraryVersionLines();

// What zelk --version prints: "zelk <version>", then the library lines.
std::string versionText();

} // namespace zelk::app
