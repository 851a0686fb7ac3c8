#pragma once
#include <string>
#include <vector>

namespace zelk::tool {

using ToolMain = int (*)(const std::vector<std::string>& args);

// A sub-command of zelk-tool.  Each tool source file defines one static Registration
// per sub-command it provides, so adding a tool needs no edit elsewhere.  `synopsis`
// gives its command lines after "zelk-tool ", one per line ("asm IN.s -o OUT.o");
// zelk-tool --help prints them, and a test holds them equal to the manual page's.
struct Registration {
    Registration(const char* name, const char* summary, ToolMain main, const char* synopsis = nullptr);
};

struct ToolEntry {
    const char* name;
    const char* summary;
    ToolMain main;
    const char* synopsis;  // nullptr: the name alone
};
std::vector<ToolEntry>& registeredTools();

} // namespace zelk::tool
