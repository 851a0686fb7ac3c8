#pragma once
#include <string>
#include <vector>

namespace zelk::tool {

using ToolMain = int (*)(const std::vector<std::string>& args);

// A sub-command of zelk-tool.  Each tool source file defines one static Registration
// per sub-command it provides, so adding a tool needs no edit elsewhere.
struct Registration {
    Registration(const char* name, const char* summary, ToolMain main);
};

struct ToolEntry {
    const char* name;
    const char* summary;
    ToolMain main;
};
std::vector<ToolEntry>& registeredTools();

} // namespace zelk::tool
