#pragma once
#include "vm/decoded_code.h"
#include "vm/memory_budget.h"
#include "vm/value.h"
#include "vm/variables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zelk {

// The object file a task runs: a code block, owned by the script cache (shared) or by
// the task itself, and the offset of the next instruction.
struct ScriptCode {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t pc = 0;
    bool shared = false;
    std::unique_ptr<uint8_t[]> owned;  // the block when the task owns it
    MemoryCharge ownedCharge;          // the owned block, counted against the budget
    // The block decoded for the fetch loop (shared with the script cache); made on the
    // first run when whoever set data did not supply it.
    std::shared_ptr<const DecodedCode> decoded;

    void drop() {
        owned.reset();
        ownedCharge.reset();
        decoded.reset();
        data = nullptr;
        size = 0;
        shared = false;
    }
};

constexpr int kValueStackSize = 2048;
constexpr int kReturnStackSize = 256;
constexpr int kFrameStackSize = 256;
constexpr int kTaskCount = 256;

struct ScriptTask {
    ScriptCode code;
    VarTable vars;
    std::array<Value*, kValueStackSize> valueStack{};  // entries may be empty (nullptr)
    // Entries in use.  Wider than the Values' 32-bit payloads on purpose: a store into a
    // Value then cannot alias it, so the interpreter keeps it in a register.
    intptr_t top = 0;
    std::array<int32_t, kReturnStackSize> returnStack{};
    int returnDepth = 0;
    std::array<int32_t, kFrameStackSize> frameStack{};
    int frameDepth = 1;
    bool halted = true;
    uint32_t wakeTime = 0;
    int number = 0;
    int next = -1;
    int32_t marker = 0;
    std::optional<std::string> name;  // cp932
    std::optional<std::string> tag;   // cp932

    intptr_t frameBase() const { return frameStack[static_cast<size_t>(frameDepth - 1)]; }
};

} // namespace zelk
