// zelk-tool asm / disasm: the assembly language and object files.
#include "asm/assembler.h"
#include "tool_registry.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Reads the whole file in binary mode so the bytes come through unchanged; it returns false only
// when the file cannot be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// The stream's state after the write is the result, so a failed open and a failed write both give
// false.
bool writeFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Splits "IN -o OUT" in either order.
bool inputAndOutput(const std::vector<std::string>& args, std::string& in, std::string& out) {
    // For example, {"-o", "a.o", "a.s"} gives in = "a.s" and out = "a.o", and a second plain word
    // makes it return false. A trailing "-o" with no word after it counts as a plain word: {"-o"}
    // alone becomes the input name.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else if (in.empty())
            in = args[i];
        else
            return false;
    }
    // The input is required. Whether -o is required is left to each caller.
    return !in.empty();
}

int runAsm(const std::vector<std::string>& args) {
    std::string in, out;
    // asm needs an output file. Usage errors exit with 2, while read, assembly and write errors
    // exit with 1.
    if (!inputAndOutput(args, in, out) || out.empty()) {
        std::fprintf(stderr, "usage: zelk-tool asm IN.s -o OUT.o\n");
        return 2;
    }
    std::string source;
    if (!readFile(in, source)) {
        std::fprintf(stderr, "zelk-tool asm: cannot read %s\n", in.c_str());
        return 1;
    }
    auto result = zelk::assembly::assemble(source);
    if (!result.ok()) {
        // Each assembler message is prefixed with the input path, one message per line.
        for (const auto& e : result.errors) std::fprintf(stderr, "%s: %s\n", in.c_str(), e.c_str());
        return 1;
    }
    if (!writeFile(out, result.code.data(), result.code.size())) {
        std::fprintf(stderr, "zelk-tool asm: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int runDisasm(const std::vector<std::string>& args) {
    std::string in, out;
    if (!inputAndOutput(args, in, out)) {
        std::fprintf(stderr, "usage: zelk-tool disasm IN.o [-o OUT.s]\n");
        return 2;
    }
    std::string bytes;
    if (!readFile(in, bytes)) {
        std::fprintf(stderr, "zelk-tool disasm: cannot read %s\n", in.c_str());
        return 1;
    }
    // The file's bytes are copied into a byte vector, which is the type the disassembler takes.
    std::string text = zelk::assembly::disassemble(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Without -o the listing goes to standard output.
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!writeFile(out, text.data(), text.size())) {
        std::fprintf(stderr, "zelk-tool disasm: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

// Constructing these objects adds the asm and disasm sub-commands to registeredTools(), which main
// searches by name.
const zelk::tool::Registration asmTool("asm", "assemble a script", runAsm, "asm IN.s -o OUT.o");
const zelk::tool::Registration disasmTool("disasm", "disassemble an object file (it assembles back to the same bytes)",
                                          runDisasm, "disasm IN.o [-o OUT.s]");

} // namespace
