/*
 * Builds test runtimes from assembler source and turns stack values into short text for
 * assertions; ScriptRun's base runs the assembled code, and then the script command sets are
 * registered on its runtime.
 */
#include "support/script.h"

#include "vm/builtins.h"
#include "vm/statements.h"

#include <sstream>

namespace zelk::test {

std::vector<uint8_t> assembleOrFail(std::string_view source) {
    auto result = assembly::assemble(source);
    // Each error is a non-fatal failure, so the test goes on with whatever code was produced.
    for (const auto& e : result.errors) ADD_FAILURE() << "assembly: " << e;
    return result.code;
}

ScriptRun::ScriptRun(std::string_view source) : TestRuntime(assembleOrFail(source)) {
    registerStatements(rt.commands);
    registerBuiltinFunctions(rt.commands);
    registerSystemCommands(rt.commands);
}

std::string ScriptRun::describe(const Value* v) {
    if (!v) return "(empty)";
    std::ostringstream out;
    switch (v->kind) {
    case kVoid: return "Void";
    case kInt: out << "Int " << v->i; break;
    case kReal: out << "Real " << v->f; break;
    case kString: out << "String " << utf8(v->s->text()); break;
    case kLabel: out << "Label " << v->i; break;
    case kLabelDiff: out << "LabelDiff " << v->i; break;
    case kVarRef: out << "VarRef " << v->i; break;
    case kRef: return "Ref";
    // Kinds without a case of their own are shown by their number.
    default: out << "Kind " << v->kind; break;
    }
    return out.str();
}

// Index 0 is the bottom of the stack, so the last entry is the top.
std::vector<std::string> ScriptRun::stack() {
    std::vector<std::string> out;
    for (int i = 0; i < task().top; ++i) out.push_back(describe(task().valueStack[static_cast<size_t>(i)]));
    return out;
}

} // namespace zelk::test
