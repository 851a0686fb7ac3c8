#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace zelk {

struct Runtime;
struct ScriptTask;

// Command numbers, generated from commands.def: Cmd::c_<name>.
enum class Cmd : int32_t {
#define CMD(number, name, group) c_##name = number,
#include "vm/commands.def"
#undef CMD
};

enum class CommandGroup { STMT, FUNC, SYS, GFX, SPRITE, FILE, SOUND };

struct CommandInfo {
    int32_t number;
    std::string_view name;
    CommandGroup group;
};

// Every defined command, in the order of commands.def.
const CommandInfo* commandInfos(size_t& count);
// The command with this number or name, or nullptr.
const CommandInfo* findCommand(int32_t number);
const CommandInfo* findCommand(std::string_view name);

// Operators (opcode 0x80 + n), generated from operators.def.
struct OperatorInfo {
    uint8_t opcode;
    std::string_view mnemonic;
    std::string_view label;  // UTF-8; empty when the operator has no label of its own
};
const OperatorInfo* findOperator(uint8_t opcode);
const OperatorInfo* findOperator(std::string_view mnemonic);

using CommandHandler = void (*)(Runtime&, ScriptTask&);

// Dispatch table from command number to handler.  Each command group registers its
// handlers; a defined command whose group has not registered yet is reported as not
// implemented, a number that no group defines as undefined.
class CommandTable {
public:
    static constexpr int32_t kSize = 0x600;
    CommandTable() { handlers_.fill(nullptr); }
    void set(int32_t number, CommandHandler handler) {
        if (number >= 0 && number < kSize) handlers_[static_cast<size_t>(number)] = handler;
    }
    void set(Cmd command, CommandHandler handler) { set(static_cast<int32_t>(command), handler); }
    CommandHandler get(int32_t number) const {
        return number >= 0 && number < kSize ? handlers_[static_cast<size_t>(number)] : nullptr;
    }

private:
    std::array<CommandHandler, kSize> handlers_;
};

// Runs command `number` on the task (the interpreter's dispatch).
void dispatchCommand(Runtime& rt, ScriptTask& task, int32_t number);

} // namespace zelk
