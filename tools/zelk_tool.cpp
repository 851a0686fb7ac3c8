/*
 * Holds the registry of zelk-tool sub-commands and the main that dispatches to them. Each
 * Registration constructor appends an entry to the vector from registeredTools. main handles
 * --help, -h and --version first, then finds the entry whose name equals argv[1] and passes it the
 * remaining arguments.
 */
#include "tool_registry.h"

#include "picture/png_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace zelk::tool {

std::vector<ToolEntry>& registeredTools() {
    // A function-local static exists from its first call, so registrations in other files work
    // whatever order they are constructed in.
    static std::vector<ToolEntry> tools;
    return tools;
}

Registration::Registration(const char* name, const char* summary, ToolMain main, const char* synopsis) {
    registeredTools().push_back({name, summary, main, synopsis});
}

} // namespace zelk::tool

namespace {

// The commands in name order, each with its command lines and what it does.
void usage(std::FILE* out) {
    // Sorts a copy, so the registry itself keeps its order.
    auto tools = zelk::tool::registeredTools();
    std::sort(tools.begin(), tools.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    std::fprintf(out, "usage: zelk-tool COMMAND [ARGS...]\n"
                      "       zelk-tool --help | --version\n"
                      "\n"
                      "The developer tools of zelk: scripts, resource archives, pictures.  See zelk-tool(1).\n"
                      "\n"
                      "commands:\n");
    for (const auto& t : tools) {
        std::string lines = t.synopsis ? t.synopsis : t.name;
        size_t start = 0;
        // The <= lets the last line print when the synopsis has no trailing newline: "a\nb" prints
        // "a" and then "b".
        while (start <= lines.size()) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            std::fprintf(out, "  zelk-tool %s\n", lines.substr(start, end - start).c_str());
            start = end + 1;
        }
        std::fprintf(out, "      %s\n", t.summary);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage(stdout);
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("zelk-tool %s\n%s\n", ZELK_VERSION, zelk::picture::pngLibraryVersion().c_str());
        return 0;
    }
    // Names are compared exactly, and the first matching entry is run.
    for (const auto& t : zelk::tool::registeredTools()) {
        if (std::strcmp(t.name, argv[1]) == 0) {
            std::vector<std::string> args(argv + 2, argv + argc);
            return t.main(args);
        }
    }
    std::fprintf(stderr, "zelk-tool: unknown command '%s'\n", argv[1]);
    usage(stderr);
    return 2;
}
