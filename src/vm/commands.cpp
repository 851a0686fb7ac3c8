/*
 * Builds constant tables of commands and operators from the .def files and finds entries by
 * number, name, opcode or mnemonic with a linear search. It also dispatches a command number to
 * the handler registered in the runtime's table. When no handler is registered, it reports a
 * script error that tells a command defined in commands.def apart from a number that is not
 * defined at all.
 */
#include "vm/commands.h"

#include "vm/errors.h"
#include "vm/messages.h"
#include "vm/runtime.h"

namespace zelk {
namespace {

constexpr CommandInfo kCommands[] = {
#define CMD(number, name, group) {number, #name, CommandGroup::group},
#include "vm/commands.def"
#undef CMD
};

constexpr OperatorInfo kOperators[] = {
#define OPER(opcode, mnemonic, label) {opcode, #mnemonic, label},
#include "vm/operators.def"
#undef OPER
};

} // namespace

const CommandInfo* commandInfos(size_t& count) {
    count = std::size(kCommands);
    return kCommands;
}

const CommandInfo* findCommand(int32_t number) {
    // A linear search, so if a number appears twice, the first entry in commands.def order wins.
    for (const auto& c : kCommands)
        if (c.number == number) return &c;
    return nullptr;
}

const CommandInfo* findCommand(std::string_view name) {
    for (const auto& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

const OperatorInfo* findOperator(uint8_t opcode) {
    for (const auto& o : kOperators)
        if (o.opcode == opcode) return &o;
    return nullptr;
}

const OperatorInfo* findOperator(std::string_view mnemonic) {
    for (const auto& o : kOperators)
        if (o.mnemonic == mnemonic) return &o;
    return nullptr;
}

void dispatchCommand(Runtime& rt, ScriptTask& task, int32_t number) {
    // The last command and its task are recorded before the handler runs, even when dispatch ends
    // in an error.
    rt.lastCommand = number;
    rt.lastCommandTask = task.number;
    if (CommandHandler h = rt.commands.get(number)) {
        h(rt, task);
        return;
    }
    const CommandInfo* info = findCommand(number);
    if (info)
        scriptError(rt, task,
                    format(sj("未実装のコマンドです(0x%x:%.*s)").c_str(), number,
                           static_cast<int>(info->name.size()), info->name.data()),
                    sj("実行時のエラー"));
    else
        scriptError(rt, task, format(sj("未定義のコマンドです(0x%x)").c_str(), number),
                    sj("実行時のエラー"));
}

} // namespace zelk
