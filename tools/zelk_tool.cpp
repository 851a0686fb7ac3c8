#include "tool_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zelk::tool {

std::vector<ToolEntry>& registeredTools() {
    static std::vector<ToolEntry> tools;
    return tools;
}

Registration::Registration(const char* name, const char* summary, ToolMain main) {
    registeredTools().push_back({name, summary, main});
}

} // namespace zelk::tool

namespace {

void usage() {
    auto tools = zelk::tool::registeredTools();
    std::sort(tools.begin(), tools.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(stderr, "usage: zelk-tool COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& t : tools) std::fprintf(stderr, "  %-8s %s\n", t.name, t.summary);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage();
        return argc < 2 ? 2 : 0;
    }
    for (const auto& t : zelk::tool::registeredTools()) {
        if (std::strcmp(t.name, argv[1]) == 0) {
            std::vector<std::string> args(argv + 2, argv + argc);
            return t.main(args);
        }
    }
    std::fprintf(stderr, "zelk-tool: unknown command '%s'\n", argv[1]);
    usage();
    return 2;
}
