#include "vm/crash_report.h"

#include "vm/commands.h"
#include "vm/error_log.h"
#include "vm/messages.h"
#include "vm/runtime.h"
#include "vm/task.h"

#include <array>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

namespace zelk {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The fixed texts of the entry, converted once at installation.
enum Piece {
    kHeading,
    kSignalBefore,   // シグナル
    kSignalAfter,    // )で異常終了しました
    kLastCommand,    // 最後のコマンド：
    kNoCommand,      // なし
    kTaskOpen,       // (タスク
    kTask,           // タスク
    kPc,             // ：pc
    kMarker,         // 、マーカー
    kMoreTasks,      // ほかのタスク
    kPieceCount
};

constexpr const char* kPieceTexts[kPieceCount] = {
    "異常終了", "シグナル", ")で異常終了しました", "最後のコマンド：", "なし",
    "(タスク", "タスク", "：pc ", "、マーカー ", "…(ほかのタスク：",
};

struct HandlerState {
    Runtime* rt = nullptr;
    long zoneOffset = 0;  // seconds east of UTC at installation
    std::array<std::string, kPieceCount> cp932, utf8;
    std::unique_ptr<char[]> altStack;
    size_t altStackSize = 0;
    std::array<char, 24 * 1024> entry{};
    std::array<char, 32 * 1024> echo{};
};

// The runtime the handler reports on (see the header).
HandlerState* gCrash = nullptr;

// Appends to a fixed buffer, dropping what does not fit.
struct Writer {
    char* out;
    size_t capacity;
    size_t size = 0;

    void bytes(const char* s, size_t n) {
        for (size_t i = 0; i < n && size < capacity; ++i) out[size++] = s[i];
    }
    void text(const char* s) { bytes(s, std::strlen(s)); }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
    void number(long long v, int base = 10, int minDigits = 1, bool upper = false) {
        char digits[24];
        int n = 0;
        const bool negative = v < 0;
        unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            digits[n++] = (upper ? "0123456789ABCDEF" : "0123456789abcdef")[u % base];
            u /= base;
        } while (u);
        while (n < minDigits) digits[n++] = '0';
        if (negative) text("-");
        while (n) bytes(&digits[--n], 1);
    }
};

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

// A script's name, at most 64 bytes: control bytes escaped; in the UTF-8 echo, bytes
// above 0x7F escaped too (the name is cp932, and converting it would allocate).
void scriptName(Writer& w, const std::string* name, bool utf8) {
    if (!name) {
        w.text("(null)");
        return;
    }
    const size_t n = name->size() < 64 ? name->size() : 64;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>((*name)[i]);
        if (c < 0x20 || c == 0x7F || (utf8 && c >= 0x80)) {
            w.text("\\x");
            w.number(c, 16, 2, true);
        } else {
            w.bytes(&(*name)[i], 1);
        }
    }
}

// Local date and time "YYYY/MM/DD hh:mm:ss" from the clock and the zone's offset.
void timeStamp(Writer& w, long zoneOffset) {
    const long long t = static_cast<long long>(std::time(nullptr)) + zoneOffset;
    long long days = t / 86400, secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    w.number(year, 10, 4);
    w.text("/");
    w.number(month, 10, 2);
    w.text("/");
    w.number(day, 10, 2);
    w.text(" ");
    w.number(secs / 3600, 10, 2);
    w.text(":");
    w.number(secs / 60 % 60, 10, 2);
    w.text(":");
    w.number(secs % 60, 10, 2);
}

void onCrash(int sig) {
    if (gCrash && gCrash->rt) {
        const size_t entry = formatCrashEntry(sig, false, gCrash->entry.data(), gCrash->entry.size());
        const size_t echo = formatCrashEntry(sig, true, gCrash->echo.data(), gCrash->echo.size());
        gCrash->rt->errorLog.writeFromCrashHandler(gCrash->entry.data(), entry, gCrash->echo.data(), echo);
    }
    // End the default way (core dump, the signal as the exit status).
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

size_t formatCrashEntry(int sig, bool utf8, char* out, size_t capacity) noexcept {
    if (!gCrash || !gCrash->rt) return 0;
    const auto& piece = utf8 ? gCrash->utf8 : gCrash->cp932;
    const Runtime& rt = *gCrash->rt;
    const char* lineEnd = utf8 ? "\\n" : "\r\n";
    Writer w{out, capacity};
    if (utf8) {
        w.text("log: ");
    } else {
        timeStamp(w, gCrash->zoneOffset);
        w.text(lineEnd);
    }
    w.text(piece[kHeading]);
    w.text(utf8 ? ": " : lineEnd);
    const size_t textStart = w.size;

    w.text(piece[kSignalBefore]);
    w.number(sig);
    w.text("(");
    w.text(signalName(sig));
    w.text(piece[kSignalAfter]);
    w.text(lineEnd);

    w.text(piece[kLastCommand]);
    if (rt.lastCommand < 0) {
        w.text(piece[kNoCommand]);
    } else {
        w.text("0x");
        w.number(rt.lastCommand, 16);
        if (const CommandInfo* info = findCommand(rt.lastCommand)) {
            w.text(" ");
            w.bytes(info->name.data(), info->name.size());
        }
        w.text(piece[kTaskOpen]);
        w.number(rt.lastCommandTask);
        w.text(")");
    }

    // One line per task in slot order, as long as the text stays within a log entry's
    // size; the tasks left out are counted.
    int left = 0;
    for (const auto& task : rt.tasks) {
        if (!task) continue;
        if (w.size - textStart > ErrorLog::kMaxTextBytes - 160) {
            ++left;
            continue;
        }
        w.text(lineEnd);
        w.text(piece[kTask]);
        w.number(task->number);
        w.text(" ");
        scriptName(w, task->name ? &*task->name : nullptr, utf8);
        w.text(piece[kPc]);
        w.number(task->code.pc);
        w.text(piece[kMarker]);
        w.number(task->marker);
    }
    if (left) {
        w.text(lineEnd);
        w.text(piece[kMoreTasks]);
        w.number(left);
        w.text(")");
    }
    w.text(utf8 ? "\n" : "\r\n\r\n");
    return w.size;
}

CrashReport::CrashReport(Runtime& rt) {
    auto state = std::make_unique<HandlerState>();
    state->rt = &rt;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    state->zoneOffset = local.tm_gmtoff;
    for (int i = 0; i < kPieceCount; ++i) {
        state->utf8[i] = kPieceTexts[i];
        state->cp932[i] = sj(kPieceTexts[i]);
    }
    // A stack of its own, so that a crash from a stack overflow still gets reported.
    state->altStackSize = 64 * 1024;
    state->altStack = std::make_unique<char[]>(state->altStackSize);
    stack_t stack{};
    stack.ss_sp = state->altStack.get();
    stack.ss_size = state->altStackSize;
    ::sigaltstack(&stack, nullptr);

    delete gCrash;
    gCrash = state.release();
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

CrashReport::~CrashReport() {
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    stack_t stack{};
    stack.ss_flags = SS_DISABLE;
    ::sigaltstack(&stack, nullptr);
    delete gCrash;
    gCrash = nullptr;
}

} // namespace zelk
