#pragma once
#include <cstddef>

namespace zelk {

struct Runtime;

// When the process crashes (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), one last entry
// goes to the error log before the process ends the default way, so that a player can
// send something useful: the signal, the command dispatched last (number, name, task)
// and the script position of every task (slot, script name, pc, marker).
//
// The handler may run with the heap or the log's lock broken, so it allocates nothing
// and takes no lock: its fixed texts are converted when it is installed, the entry is
// built in a buffer of its own and written with ErrorLog::writeFromCrashHandler.  The
// time stamp is the local time of the zone in force at installation.
//
// The runtime the handler reports on is the second piece of process-wide mutable state
// outside the Runtime (after the stop-signal flag): a signal handler can reach nothing
// else.
class CrashReport {
public:
    // Installs the handlers for this runtime (one at a time; a later one replaces it).
    explicit CrashReport(Runtime& rt);
    // Restores the default handling, before the runtime goes away.
    ~CrashReport();
    CrashReport(const CrashReport&) = delete;
    CrashReport& operator=(const CrashReport&) = delete;
};

// The entry the handler writes for `signal` (time stamp, heading, text, each line
// ending in CR LF, then an empty line) into out, cp932; returns its length (at most
// capacity).  With utf8 set, one line instead: "log: heading: text" with the text's
// line feeds written as \n, as the log's echo on standard error.  Allocates nothing;
// needs an installed CrashReport.
size_t formatCrashEntry(int signal, bool utf8, char* out, size_t capacity) noexcept;

} // namespace zelk
