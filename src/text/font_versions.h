#pragma once
#include <string>
#include <vector>

namespace zelk::text {

// One line each for FreeType, fontconfig and HarfBuzz: the version linked at run time
// and the one built with, as zelk --version prints them.
std::vector<std::string> fontLibraryVersions();

} // namespace zelk::text
