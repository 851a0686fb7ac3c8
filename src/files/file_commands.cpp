// The script file commands 0x400 to 0x40a: open, close, read and write whole files
// through in-memory streams, whole variables as records, file times, the game disc,
// and documents opened by the desktop.
#include "files/file_transfer.h"
#include "files/files_state.h"
#include "files/open_document.h"
#include "files/script_paths.h"
#include "files/variable_records.h"
#include "vm/data_files.h"
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace zelk::files {
namespace {

// The text of a name or document argument: a string's bytes up to its NUL; any other
// kind names nothing.
std::string textOf(const Value* v) {
    // A null value, a non-string kind or a string without storage all give the empty name, which
    // fopen mode -2 takes as the save folder itself.
    if (!v || v->kind != kString || !v->s) return {};
    return std::string(v->s->text());
}

void warnInvalidHandle(Runtime& rt, ScriptTask& task, const char* label) {
    scriptWarning(rt, task, sj("無効なハンドルです"), label);
}

void warnTooLarge(Runtime& rt, ScriptTask& task, const char* label) {
    scriptWarning(rt, task, sj("ファイルのデータが大きすぎます（256MBまで）"), label);
}

// ---------------------------------------------------------------------------
// fopen

int32_t openForReading(Runtime& rt, const std::filesystem::path& folder, const std::string& name,
                       int32_t mode) {
    // The whole file is loaded into the stream at open time; if that read fails, the ScriptFile is
    // dropped here, no handle is taken, and the script gets -1.
    auto file = std::make_unique<ScriptFile>();
    file->folder = folder;
    file->name = name;
    file->mode = mode;
    // The mode here is 0 or 2 (save-folder modes arrive with 4 already subtracted): 0 keeps the
    // bytes as they are, 2 decodes them as save data.
    const bool read = mode == kReadPlain ? readPlainFile(rt, *file) : readSaveData(rt, *file);
    if (!read) return -1;
    return addOpenFile(filesState(rt), std::move(file));
}

int32_t openForWriting(Runtime& rt, const std::filesystem::path& folder, const std::string& name,
                       int32_t mode, bool createFolders) {
    // Only the save-folder modes pass true; the file's own bytes reach the disk only when fclose
    // writes the stream.
    if (createFolders) pathForWriting(dataFiles(rt), folder, name, true);
    auto file = std::make_unique<ScriptFile>();
    file->folder = folder;
    file->name = name;
    file->mode = mode;
    // What the script writes counts against the memory budget.
    file->stream.budget = &rt.memory;
    // Opening for writing never fails here: the stream starts empty and a handle is taken at once.
    return addOpenFile(filesState(rt), std::move(file));
}

void cmdFopen(Runtime& rt, ScriptTask& task) {
    // Arguments are popped in the order mode, then name; the name value is released as soon as its
    // text is copied.
    const int32_t mode = ngetint(rt, task);
    Value* nameValue = ngetvar(rt, task);
    const std::string name = textOf(nameValue);
    releaseValue(rt, nameValue);

    FilesState& state = filesState(rt);
    // An unset install folder means the current directory.
    const std::filesystem::path install = rt.env.installFolder.empty() ? "." : rt.env.installFolder;
    // Modes 0 to 3 use the install folder and 4 to 7 the save folder, stored as mode - 4 so the
    // file's mode is a FileMode (mode 6 reads save data as mode 2). Negative modes open nothing:
    // -3 pushes the save folder's path, -2 whether a name exists there, -1 whether a resource
    // exists.
    switch (mode) {
    case -3:
        pushString(rt, task, state.saveFolder.native());
        return;
    case -2: {
        // An empty name stands for the folder itself.
        const bool exists = name.empty() ? std::filesystem::exists(state.saveFolder)
                                         : pathForReading(dataFiles(rt), state.saveFolder, name).has_value();
        pushInt(rt, task, exists ? 1 : 0);
        return;
    }
    case -1: pushInt(rt, task, dataFiles(rt).resourceExists(name)); return;
    case 0:
    case 2: pushInt(rt, task, openForReading(rt, install, name, mode)); return;
    case 1:
    case 3: pushInt(rt, task, openForWriting(rt, install, name, mode, false)); return;
    case 4:
    case 6: pushInt(rt, task, openForReading(rt, state.saveFolder, name, mode - 4)); return;
    case 5:
    case 7: pushInt(rt, task, openForWriting(rt, state.saveFolder, name, mode - 4, true)); return;
    default:
        // An unknown mode is a script error, but -1 is still pushed, the same result as a failed
        // open.
        scriptError(rt, task, sj("モード指定が変です"), "fopen");
        pushInt(rt, task, -1);
        return;
    }
}

// ---------------------------------------------------------------------------
// fclose, fread, fwrite

void cmdFclose(Runtime& rt, ScriptTask& task) {
    const int32_t handle = ngetint(rt, task);
    FilesState& state = filesState(rt);
    auto it = state.open.find(handle);
    // An unknown handle is ignored without any message.
    if (it == state.open.end()) return;
    // The handle goes whether or not the write succeeds.
    std::unique_ptr<ScriptFile> file = std::move(it->second);
    state.open.erase(it);
    // Read-mode files are simply dropped; each writer reports its own failures, and fclose pushes
    // nothing.
    if (file->mode == kWritePlain) writePlainFile(rt, *file);
    else if (file->mode == kWriteSaveData) writeSaveData(rt, *file);
}

// Pops fread's destination: a variable element, or nullptr (after popping whatever
// stood there) when the argument is not a variable.
Slot* popDestination(Runtime& rt, ScriptTask& task) {
    // The top entry is only peeked at first, so a variable reference becomes a slot, while any
    // other argument is still popped and released, keeping the stack in step.
    if (task.top > 0) {
        const Value* top = task.valueStack[static_cast<size_t>(task.top - 1)];
        if (top && top->kind == kVarRef) return popTargetSlot(rt, task);
    }
    releaseValue(rt, popRaw(task));
    return nullptr;
}

void cmdFread(Runtime& rt, ScriptTask& task) {
    // Arguments are popped in the order count, destination, then handle.
    const int32_t count = ngetint(rt, task);
    Slot* slot = popDestination(rt, task);
    const int32_t handle = ngetint(rt, task);
    // After a fatal error nothing is read and the popped slot is left untouched.
    if (rt.fatalRaised) return;
    ScriptFile* file = findOpenFile(filesState(rt), handle);
    if (!file) {
        warnInvalidHandle(rt, task, "fread");
        return;
    }
    if (isWriteMode(file->mode)) {
        scriptError(rt, task, sj("書き込みファイルから読みこもうとしました"), "fread");
        return;
    }
    // The string holds the bytes read (its length counts them, up to count) and a NUL
    // after them.
    const int32_t n = std::clamp(count, 0, file->stream.remaining());
    StringData* s = rt.pool.newByteString(static_cast<uint64_t>(n));
    file->stream.read(reinterpret_cast<uint8_t*>(s->data), n);
    // The bytes have already been consumed from the stream when the destination turns out not to
    // be a variable; they are thrown away.
    if (!slot) {
        rt.pool.discardString(s);
        scriptError(rt, task, sj("代入先が変数になっていません"), "fread");
        return;
    }
    // If no value can be allocated, the string is discarded and the slot ends up null after its
    // old value is released.
    Value* v = allocValue(rt);
    if (v) {
        v->kind = kString;
        v->s = s;
    } else {
        rt.pool.discardString(s);
    }
    // The old value is released before the slot is overwritten so it is not leaked.
    releaseValue(rt, *slot);
    *slot = v;
}

void writeString(Runtime& rt, ScriptTask& task, int32_t count, const Value* v, int32_t handle) {
    ScriptFile* file = findOpenFile(filesState(rt), handle);
    if (!file) {
        warnInvalidHandle(rt, task, "fwrite");
    } else if (!isWriteMode(file->mode)) {
        scriptError(rt, task, sj("読みこみファイルに書きこもうとしました"), "fwrite");
    } else if (!v || v->kind != kString) {
        scriptError(rt, task, sj("書き込みデータが文字列でないです"), "fwrite");
    } else {
        // Bytes past the end of the string's storage are written as zeros.
        const size_t length = v->s && v->s->length > 0 ? static_cast<size_t>(v->s->length) : 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(length ? v->s->data : nullptr);
        if (!file->stream.write({bytes, length}, count)) warnTooLarge(rt, task, "fwrite");
    }
}

void cmdFwrite(Runtime& rt, ScriptTask& task) {
    // Arguments are popped in the order count, data, handle; the data value is released on every
    // path, the fatal one included.
    const int32_t count = ngetint(rt, task);
    Value* v = ngetvar(rt, task);
    const int32_t handle = ngetint(rt, task);
    if (!rt.fatalRaised) writeString(rt, task, count, v, handle);
    releaseValue(rt, v);
}

// ---------------------------------------------------------------------------
// fload, fsave

void cmdFload(Runtime& rt, ScriptTask& task) {
    Variable* var = ngetbody(rt, task);
    const int32_t handle = ngetint(rt, task);
    if (rt.fatalRaised) return;
    // A negative handle and an unknown one give the same warning; addOpenFile never hands out a
    // negative handle.
    if (handle < 0) {
        warnInvalidHandle(rt, task, "fload");
        return;
    }
    ScriptFile* file = findOpenFile(filesState(rt), handle);
    if (!file) {
        warnInvalidHandle(rt, task, "fload");
        return;
    }
    // A missing variable ends the command silently, but only after the handle has been checked.
    if (!var) return;
    // Only a Broken result is reported; the load stops at the broken data.
    if (loadVariable(rt, *var, file->stream) == LoadResult::Broken)
        scriptWarning(rt, task, sj("壊れたデータを読み込もうとしました\n読み込みを中断します"), "fload");
}

void cmdFsave(Runtime& rt, ScriptTask& task) {
    Variable* var = ngetbody(rt, task);
    const int32_t handle = ngetint(rt, task);
    // Unlike fload, a missing variable ends the command before the handle is looked up.
    if (rt.fatalRaised || !var) return;
    ScriptFile* file = findOpenFile(filesState(rt), handle);
    if (!file) {
        warnInvalidHandle(rt, task, "fsave");
        return;
    }
    if (!saveVariable(file->stream, *var)) warnTooLarge(rt, task, "fsave");
}

// ---------------------------------------------------------------------------
// ftime, cdfind, 0x409, open

int32_t timeField(const std::tm& t, int32_t milliseconds, int32_t field) {
    // struct tm counts tm_year from 1900 and tm_mon from 0, so a tm_mon of 0 gives 1. Weekday 0 is
    // Sunday, and an unknown field gives -1.
    switch (field) {
    case 0: return t.tm_year + 1900;
    case 1: return t.tm_mon + 1;
    case 2: return t.tm_mday;
    case 3: return t.tm_wday;
    case 4: return t.tm_hour;
    case 5: return t.tm_min;
    case 6: return t.tm_sec;
    case 7: return milliseconds;
    default: return -1;
    }
}

void cmdFtime(Runtime& rt, ScriptTask& task) {
    // Arguments are popped in the order field, then handle.
    const int32_t field = ngetint(rt, task);
    const int32_t handle = ngetint(rt, task);
    std::timespec when{};
    // Handle 0, which is never a file handle, asks for the current time.
    if (handle == 0) {
        std::timespec_get(&when, TIME_UTC);
    } else {
        ScriptFile* file = findOpenFile(filesState(rt), handle);
        // A file's time is its modification time on disk, looked up through its read path; an
        // unknown handle, a name that does not resolve, or a failed stat all give -1.
        auto path = file ? pathForReading(dataFiles(rt), file->folder, file->name) : std::nullopt;
        struct stat st;
        if (!path || ::stat(path->c_str(), &st) != 0) {
            pushInt(rt, task, -1);
            return;
        }
        when = st.st_mtim;
    }
    std::tm local{};
    const std::time_t seconds = when.tv_sec;
    // The seconds are converted to local time; if that conversion fails, -1 is pushed.
    if (!::localtime_r(&seconds, &local)) {
        pushInt(rt, task, -1);
        return;
    }
    // Milliseconds come from the nanoseconds: 123456789 ns gives 123.
    pushInt(rt, task, timeField(local, static_cast<int32_t>(when.tv_nsec / 1'000'000), field));
}

void cmdCdfind(Runtime& rt, ScriptTask& task) {
    pushInt(rt, task, dataFiles(rt).findDiscFolder());
}

// This handler pops nothing and pushes nothing.
void cmdFnop(Runtime&, ScriptTask&) {}

void cmdOpen(Runtime& rt, ScriptTask& task) {
    // Parameters are popped before the file name; both values are released before the open is
    // attempted, and after a fatal error nothing is opened.
    Value* parameters = ngetvar(rt, task);
    Value* file = ngetvar(rt, task);
    const std::string fileText = textOf(file), parameterText = textOf(parameters);
    releaseValue(rt, parameters);
    releaseValue(rt, file);
    if (!rt.fatalRaised) openDocument(rt, fileText, parameterText);
}

} // namespace

// The search starts at nextHandle and steps past 0, -1 and handles still open, wrapping from
// INT32_MAX to 1. For example, with 1 and 2 open and nextHandle at 1, it returns 3 and leaves
// nextHandle at 4.
int32_t addOpenFile(FilesState& state, std::unique_ptr<ScriptFile> file) {
    int32_t handle = state.nextHandle;
    while (handle == 0 || handle == -1 || state.open.count(handle)) handle = handle == INT32_MAX ? 1 : handle + 1;
    // The counter moves past the handle just taken, so a closed handle is reused only after the
    // counter wraps.
    state.nextHandle = handle == INT32_MAX ? 1 : handle + 1;
    state.open.emplace(handle, std::move(file));
    return handle;
}

ScriptFile* findOpenFile(FilesState& state, int32_t handle) {
    auto it = state.open.find(handle);
    return it == state.open.end() ? nullptr : it->second.get();
}

void registerFileCommands(CommandTable& t) {
    // Every command of the 0x400 group is bound to its handler in the table.
    t.set(Cmd::c_fopen, cmdFopen);
    t.set(Cmd::c_fclose, cmdFclose);
    t.set(Cmd::c_fread, cmdFread);
    t.set(Cmd::c_fwrite, cmdFwrite);
    t.set(Cmd::c_fload, cmdFload);
    t.set(Cmd::c_fsave, cmdFsave);
    t.set(Cmd::c_ftime, cmdFtime);
    t.set(Cmd::c_cdfind, cmdCdfind);
    t.set(Cmd::c_fnop, cmdFnop);
    t.set(Cmd::c_open, cmdOpen);
}

void attachFiles(Runtime& rt, const std::filesystem::path& saveFolder) {
    auto state = std::make_unique<FilesState>();
    // lexically_normal keeps a trailing separator ("a/b/" stays "a/b/"), so trailing '/'
    // characters are stripped; the size check keeps the root "/" intact.
    std::string folder = saveFolder.lexically_normal().native();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    state->saveFolder = folder;
    // The state is in place before the handlers are registered.
    rt.files = std::move(state);
    registerFileCommands(rt.commands);
}

} // namespace zelk::files
