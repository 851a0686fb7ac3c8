// The script machine beside other interpreters, each side timed in turn in the same
// process (bench/paired.h): Lua 5.4 (Debian's liblua5.4) and CPython (libpython3),
// embedded.  Our side runs as games run it, through the scheduling pass.
//
// - the integer loop `i = 0; while i < N: i = i + 1`, as byte-code instructions per
//   second against Lua's VM instructions per second, and as iterations per second
//   against CPython;
// - a mix of what scripts do: an array loop, a call with arguments, string building
//   with a template and a concatenation, and a string function, against the same
//   program in Lua (rounds per second).
#include "asm/assembler.h"
#include "paired.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "vm/builtins.h"
#include "vm/interpreter.h"
#include "vm/scheduler.h"
#include "vm/statements.h"

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zelk;

// ---------------------------------------------------------------------------
// Our side

// A runtime with the statements and built-in functions, running one object file as
// task 0 through the scheduling pass until it ends.
class ScriptRunner {
public:
    explicit ScriptRunner(const std::string& source) : code_(assembly::assemble(source).code) {
        if (code_.empty()) throw std::runtime_error("the benchmark script does not assemble");
        registerStatements(rt_.commands);
        registerBuiltinFunctions(rt_.commands);
        rt_.pool.build(32768);
    }

    // Runs the script from the start in a fresh task; returns variable `reg`'s integer.
    int32_t run(int reg) {
        ScriptTask* task = createTask(rt_, 0);
        task->code.data = code_.data();
        task->code.size = static_cast<int32_t>(code_.size());
        task->halted = false;
        task->wakeTime = 999;
        task->next = -1;
        while (rt_.tasks[0] && !rt_.quitFlag) scheduleTasks(rt_, rt_.nowMs());
        const Variable* var = rt_.globals.find(reg);
        return var && var->slots[0] ? var->slots[0]->i : -1;
    }

    bool failed() const { return rt_.fatalRaised; }

private:
    std::vector<uint8_t> code_;
    platform::ManualClock clock_{1000};
    platform::HeadlessUi ui_{nullptr};
    platform::HeadlessInput input_;
    Runtime rt_{platform::Platform{&clock_, &ui_, &input_}};
};

// The integer loop: 12 instructions per iteration (pushes, +, <, assignment, ifgoto
// and goto).  The counter is a global so that it outlives the task.
constexpr int kLoopInstructions = 12;
std::string integerLoop(int64_t n) {
    return R"(
        var 1
        global
        var 1
        push 0
        set
loop:   var 1
        var 1
        push 1
        add
        set
        pushl done
        var 1
        push.32 )" + std::to_string(n) + R"(
        lt
        ifgoto
        pushl loop
        goto1
done:   end
)";
}

// The mix, `rounds` times: sum a 100-element array, call add3(total, sum, round), build
// "round R total T" from a template, append "!" and take the length.
std::string scriptMix(int64_t rounds) {
    return R"(
        .equ arr 1
        .equ i 2
        .equ s 3
        .equ total 4
        .equ round 5
        .equ text 6
        .equ len 7
        .equ a 10
        .equ b 11
        .equ c 12
        var len
        global
        var arr
        push 100
        dim
        var i
        push 0
        set
fill:   var i
        var arr
        var i
        push 3
        mul
        set
        var i
        var i
        push 1
        add
        set
        pushl filled
        var i
        push 100
        lt
        ifgoto
        pushl fill
        goto1
filled: var total
        push 0
        set
        var round
        push 0
        set
rounds: var s
        push 0
        set
        var i
        push 0
        set
sum:    var s
        var s
        var i
        var arr
        add
        set
        var i
        var i
        push 1
        add
        set
        pushl summed
        var i
        push 100
        lt
        ifgoto
        pushl sum
        goto1
summed: var total
        var total
        var s
        var round
        call add3
        set
        var text
        push "round \v{5} total \v{4}"
        set
        var text
        var text
        push "!"
        add
        set
        var len
        var text
        strlen
        set
        var round
        var round
        push 1
        add
        set
        pushl done
        var round
        push.32 )" + std::to_string(rounds) + R"(
        lt
        ifgoto
        pushl rounds
        goto1
done:   end
add3:   var c
        argset
        var b
        argset
        var a
        argset
        var a
        var b
        add
        var c
        add
        return
)";
}

// ---------------------------------------------------------------------------
// Lua 5.4

class Lua {
public:
    explicit Lua(const char* chunk) : L_(luaL_newstate()) {
        luaL_openlibs(L_);
        if (luaL_loadstring(L_, chunk) != LUA_OK) throw std::runtime_error(lua_tostring(L_, -1));
        chunk_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    }
    ~Lua() { lua_close(L_); }
    Lua(const Lua&) = delete;
    Lua& operator=(const Lua&) = delete;

    // Runs the chunk with one integer argument; returns its integer result.
    int64_t run(int64_t n) {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, chunk_);
        lua_pushinteger(L_, n);
        lua_call(L_, 1, 1);
        const int64_t result = lua_tointeger(L_, -1);
        lua_pop(L_, 1);
        return result;
    }

    // VM instructions the chunk executes for argument n, counted by a hook that fires
    // on every instruction.
    int64_t instructions(int64_t n) {
        int64_t count = 0;
        *static_cast<int64_t**>(lua_getextraspace(L_)) = &count;
        lua_sethook(L_, [](lua_State* L, lua_Debug*) { ++**static_cast<int64_t**>(lua_getextraspace(L)); },
                    LUA_MASKCOUNT, 1);
        run(n);
        lua_sethook(L_, nullptr, 0, 0);
        return count;
    }

private:
    lua_State* L_;
    int chunk_ = LUA_NOREF;
};

const char* const kLuaLoop = "local N = ... local i = 0 while i < N do i = i + 1 end return i";

const char* const kLuaMix = R"(
local R = ...
local function add3(a, b, c) return a + b + c end
local arr = {}
local i = 0
while i < 100 do arr[i] = i * 3; i = i + 1 end
local total, round, len = 0, 0, 0
while round < R do
  local s = 0
  i = 0
  while i < 100 do s = s + arr[i]; i = i + 1 end
  total = add3(total, s, round)
  local text = "round " .. round .. " total " .. total
  text = text .. "!"
  len = #text
  round = round + 1
end
return len
)";

// ---------------------------------------------------------------------------
// CPython

// The interpreter is started once for the process and never finalised.
PyObject* pythonLoop() {
    static PyObject* loop = [] {
        Py_InitializeEx(0);
        PyObject* globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* done = PyRun_String("def loop(n):\n"
                                      "    i = 0\n"
                                      "    while i < n:\n"
                                      "        i = i + 1\n"
                                      "    return i\n",
                                      Py_file_input, globals, globals);
        if (!done) throw std::runtime_error("the Python loop does not compile");
        Py_DECREF(done);
        return PyDict_GetItemString(globals, "loop");
    }();
    return loop;
}

int64_t runPython(int64_t n) {
    PyObject* result = PyObject_CallFunction(pythonLoop(), "L", static_cast<long long>(n));
    const int64_t i = result ? PyLong_AsLongLong(result) : -1;
    Py_XDECREF(result);
    return i;
}

// ---------------------------------------------------------------------------

void checkSame(benchmark::State& state, int64_t ours, int64_t reference) {
    if (ours != reference) state.SkipWithError("the two sides disagree");
}

void integerLoopVsLua(benchmark::State& state) {
    const int64_t n = state.range(0);
    ScriptRunner ours(integerLoop(n));
    Lua lua(kLuaLoop);
    // Lua's instructions per iteration: the difference of two counted runs.
    const int64_t luaPerIteration = (lua.instructions(2000) - lua.instructions(1000)) / 1000;
    state.counters["Lua instructions/iteration"] = static_cast<double>(luaPerIteration);
    int64_t a = 0, b = 0;
    bench::runPaired(
        state, n * kLoopInstructions, n * luaPerIteration, [&] { a = ours.run(1); }, [&] { b = lua.run(n); });
    checkSame(state, a, b);
    if (ours.failed()) state.SkipWithError("the script failed");
}
BENCHMARK(integerLoopVsLua)->Name("paired/integer loop instructions vs Lua 5.4")->Arg(1000000)->Unit(benchmark::kMillisecond);

void integerLoopVsPython(benchmark::State& state) {
    const int64_t n = state.range(0);
    ScriptRunner ours(integerLoop(n));
    int64_t a = 0, b = 0;
    bench::runPaired(state, n, [&] { a = ours.run(1); }, [&] { b = runPython(n); });
    checkSame(state, a, b);
    if (ours.failed()) state.SkipWithError("the script failed");
}
BENCHMARK(integerLoopVsPython)->Name("paired/integer loop iterations vs CPython")->Arg(1000000)->Unit(benchmark::kMillisecond);

void scriptMixVsLua(benchmark::State& state) {
    const int64_t rounds = state.range(0);
    ScriptRunner ours(scriptMix(rounds));
    Lua lua(kLuaMix);
    int64_t a = 0, b = 0;
    bench::runPaired(state, rounds, [&] { a = ours.run(7); }, [&] { b = lua.run(rounds); });
    checkSame(state, a, b);
    if (ours.failed()) state.SkipWithError("the script failed");
}
BENCHMARK(scriptMixVsLua)->Name("paired/script mix vs Lua 5.4")->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
