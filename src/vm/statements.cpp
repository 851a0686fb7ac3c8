// Statements: control flow, calls and frames, arguments, scripts and tasks, variable
// declarations and shapes.
#include "vm/errors.h"
#include "vm/format.h"
#include "vm/interpreter.h"
#include "vm/loader.h"
#include "vm/messages.h"
#include "vm/statements.h"

namespace zelk {
namespace {

// Moves pc to the label's code offset. A missing or non-label target and a negative offset each
// report their own error and leave pc unchanged.
void jumpTo(Runtime& rt, ScriptTask& task, Value* target, const char* label) {
    if (!target || target->kind != kLabel) {
        scriptError(rt, task, sj("パラメータがありません"), label);
        return;
    }
    if (target->i < 0) {
        scriptError(rt, task, sj("飛び先がありません"), label);
        return;
    }
    task.code.pc = target->i;
}

// Only a label operand moves pc. Any other operand, including a missing one, reports an error. The
// operand is released on both paths.
void cmdGoto(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    if (v && v->kind == kLabel)
        task.code.pc = v->i;
    else
        scriptError(rt, task, sj("パラメータが変です"), "goto");
    releaseValue(rt, v);
}

// Both operands are taken before the test, condition first, so the target is consumed even when no
// jump happens. A non-int condition never jumps. With jumpWhenZero true, a condition of 0 jumps;
// with it false, a condition of 5 jumps.
void conditionalJump(Runtime& rt, ScriptTask& task, bool jumpWhenZero, const char* label) {
    Value* cond = ngetvar(rt, task);
    Value* target = ngetvar(rt, task);
    if (cond && cond->kind == kInt && ((cond->i == 0) == jumpWhenZero))
        jumpTo(rt, task, target, label);
    releaseValue(rt, cond);
    releaseValue(rt, target);
}

void cmdIfgoto(Runtime& rt, ScriptTask& task) { conditionalJump(rt, task, true, "ifgoto"); }
void cmdNifgoto(Runtime& rt, ScriptTask& task) { conditionalJump(rt, task, false, "nifgoto"); }

// Pops one return address. For example, returnDepth 2 becomes 1 and pc becomes returnStack[1].
void cmdReturn(Runtime& rt, ScriptTask& task) {
    if (task.returnDepth < 1) {
        scriptError(rt, task, sj("呼び出しのないreturnです"), "return");
        return;
    }
    // A call pushes one return address and one frame; a frame depth that has already
    // been lowered (by dropframe) never goes below the bottom frame.
    if (task.frameDepth > 1) task.frameDepth -= 1;
    task.returnDepth -= 1;
    task.code.pc = task.returnStack[static_cast<size_t>(task.returnDepth)];
}

// Only sets the halted flag; pc and the stacks are left as they are.
void cmdEnd(Runtime&, ScriptTask& task) { task.halted = true; }

// The text of a script-name argument; a non-string gives none.
std::optional<std::string> nameText(const Value* v) {
    // A string Value with no data also gives no name.
    if (v && v->kind == kString && v->s) return std::string(v->s->text());
    return std::nullopt;
}

// Control bytes in the name are escaped before it goes into the message, and the label is passed
// through sj.
void reportUnreadableScript(Runtime& rt, ScriptTask& task, const std::string& name, const char* label) {
    scriptError(rt, task,
                format(sj("実行用ファイル(%s)が読めませんでした\nインストールしたフォルダに異常がないか\n"
                          "またはＣＤに異常がないか\n確認し直してみてください")
                           .c_str(),
                       escapeControlBytes(name).c_str()),
                sj(label));
}

// Replaces the running task's script with the named one. The operand is released only after the
// error text is made, because formatValue reads it.
void cmdChain(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    std::optional<std::string> name = nameText(v);
    // A name that is not a string is treated like a script that cannot be read.
    if (!name || !loadScript(rt, task, *name)) {
        reportUnreadableScript(rt, task, name ? *name : formatValue(v), "ファイル実行(1)");
        releaseValue(rt, v);
        return;
    }
    // The reset follows a successful load only, so a failed chain leaves the task's stacks and
    // frames as they were.
    resetTaskState(rt, task);
    releaseValue(rt, v);
}

void cmdSpawn(Runtime& rt, ScriptTask& task) {
    const int base = task.frameBase();
    int slot = -1;
    for (int i = 0; i < kTaskCount; ++i)
        if (!rt.tasks[static_cast<size_t>(i)]) {
            slot = i;
            break;
        }
    // Every one of the kTaskCount slots is taken. Everything above the first value of the frame is
    // popped, and -1 is pushed in place of a slot number.
    if (slot < 0) {
        popTo(rt, task, base + 1);
        pushInt(rt, task, -1);
        return;
    }
    // Too few values: there is no name to take (at least a base value and a name are
    // needed).
    if (task.top - base < 2) {
        scriptError(rt, task, sj("パラメータがたりません"), sj("ファイル実行(2)"));
        return;
    }
    ScriptTask* child = createTask(rt, slot);
    while (task.top - base > 1) pushValue(rt, *child, ngetvar(rt, task));
    Value* nameValue = popRaw(*child);
    // Remaining arguments become the child's frame. In the example, frameStack[1] is 2 at depth 2,
    // so cmdArgcount in the child measures them against frameStack[0].
    if (child->top > 0) {
        child->frameStack[1] = child->top;
        child->frameDepth = 2;
    }
    std::optional<std::string> name = nameText(nameValue);
    // On failure the child slot is destroyed together with the moved arguments, and the error is
    // reported against the caller.
    if (!name || !loadScript(rt, *child, *name)) {
        reportUnreadableScript(rt, task, name ? *name : formatValue(nameValue), "ファイル実行(2)");
        releaseValue(rt, nameValue);
        destroyTask(rt, slot);
        return;
    }
    releaseValue(rt, nameValue);
    child->number = slot;
    // The child is linked into the run list directly after the caller, and its number is its slot.
    child->next = task.next;
    task.next = slot;
    pushInt(rt, task, slot);
}

void cmdTaskno(Runtime& rt, ScriptTask& task) { pushInt(rt, task, task.number); }

void cmdMark(Runtime& rt, ScriptTask& task) {
    // A non-negative operand stores the marker (mark 5 stores 5). A negative one pushes the stored
    // marker instead.
    int32_t n = ngetint(rt, task);
    if (n >= 0)
        task.marker = n;
    else
        pushInt(rt, task, task.marker);
}

// A string operand sets the field, and a string with no data sets it empty. Any other operand
// reads the field back: the stored text, or -1 when it was never set. An empty text that was set
// reads back as an empty string, not -1.
void nameOrTag(Runtime& rt, ScriptTask& task, std::optional<std::string>& field) {
    Value* v = ngetvar(rt, task);
    if (v && v->kind == kString) {
        field = std::string(v->s ? v->s->text() : std::string_view{});
    } else if (field) {
        pushString(rt, task, *field);
    } else {
        pushInt(rt, task, -1);
    }
    releaseValue(rt, v);
}

void cmdTaskname(Runtime& rt, ScriptTask& task) { nameOrTag(rt, task, task.name); }
void cmdTagname(Runtime& rt, ScriptTask& task) { nameOrTag(rt, task, task.tag); }

void cmdTitle(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    // Non-string operands are ignored. The text is cut to 256 bytes here, below setWindowTitle's
    // own limit.
    if (v && v->kind == kString) setWindowTitle(rt, v->s ? v->s->text().substr(0, 256) : "");
    releaseValue(rt, v);
}

void cmdArgset(Runtime& rt, ScriptTask& task) {
    Slot* slot = popTargetSlot(rt, task);
    if (!slot) {
        scriptError(rt, task, sj("代入先が変数になっていません"), sj("引数代入エラー"));
        return;
    }
    Value* v = ngetvar(rt, task, false);
    // When the slot already holds this very cell, it is not released, which would free the value
    // being stored.
    if (*slot != v) {
        releaseValue(rt, *slot);
        *slot = v;
    }
    // The current frame's base is moved to the stack top left after the pops, so frameBase() and
    // cmdArgcount measure from there.
    task.frameStack[static_cast<size_t>(task.frameDepth - 1)] = task.top;
}

// The frame depth is lowered first, so the stack is cut back to the base of the enclosing frame.
// For example, depth 3 becomes 2 and the stack pops to frameStack[1]. One return address is
// dropped without jumping.
void cmdDropframe(Runtime& rt, ScriptTask& task) {
    // At the bottom there is no frame to drop; the stacks never move below it.
    if (task.frameDepth > 1) task.frameDepth -= 1;
    popTo(rt, task, task.frameBase());
    if (task.returnDepth > 0) task.returnDepth -= 1;
}

// Reads the innermost return address without popping it. It is pushed as a label cell, or as int 0
// when there is no call.
void cmdRetaddr(Runtime& rt, ScriptTask& task) {
    if (task.returnDepth >= 1) {
        Value* v = makeInt(rt, task.returnStack[static_cast<size_t>(task.returnDepth - 1)]);
        if (v) v->kind = kLabel;
        pushValue(rt, task, v);
    } else {
        pushInt(rt, task, 0);
    }
}

void cmdArgcount(Runtime& rt, ScriptTask& task) {
    // Without a call or spawn arguments there is no caller's frame: the count is the
    // number of values in the bottom frame.
    int below = task.frameDepth >= 2 ? task.frameStack[static_cast<size_t>(task.frameDepth - 2)] : 0;
    // At depth 2 with frameStack {0, 3}, the count is 3. At depth 1 with frameStack[0] at 4, the
    // count is 4.
    pushInt(rt, task, task.frameBase() - below);
}

void cmdKindof(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    // A missing value counts as kVoid. The number pushed follows ValueKind, so a string gives 3.
    int32_t kind = v ? v->kind : kVoid;
    releaseValue(rt, v);
    pushInt(rt, task, kind);
}

// The destination slot is taken first, then the source slot.
void cmdRefset(Runtime& rt, ScriptTask& task) {
    Slot* dst = popTargetSlot(rt, task);
    if (!dst) {
        scriptError(rt, task, sj("代入先が変数になっていません"), sj("引数代入エラー"));
        return;
    }
    Slot* src = popTargetSlot(rt, task);
    if (!src) {
        scriptError(rt, task, sj("代入先が変数になっていません"), sj("引数代入エラー"));
        return;
    }
    // The destination gets a fresh kRef cell pointing at the source slot, unless both slots
    // already hold the same cell. If allocValue gives nothing, the destination is left empty after
    // its old value is released.
    if (*dst == nullptr || *dst != *src) {
        Value* ref = allocValue(rt);
        if (ref) {
            ref->kind = kRef;
            ref->ref = src;
        }
        releaseValue(rt, *dst);
        *dst = ref;
    }
    task.frameStack[static_cast<size_t>(task.frameDepth - 1)] = task.top;
}

void cmdUnref(Runtime& rt, ScriptTask& task) {
    Slot* slot = popSlot(rt, task);
    // The cell stays in the slot and only its kind changes, so it reads as void from then on.
    if (slot && *slot && (*slot)->kind == kRef) (*slot)->kind = kVoid;
}

void cmdInt(Runtime& rt, ScriptTask& task) { pushInt(rt, task, ngetint(rt, task)); }

void cmdDim(Runtime& rt, ScriptTask& task) {
    int32_t first = ngetint(rt, task);
    // A negative first size means a second size follows. The sizes go to the store as read, and a
    // refusal reports both.
    int32_t second = first < 0 ? ngetint(rt, task) : 0;
    Variable* var = ngetbody(rt, task);
    if (!var) return;
    if (!rt.store.redimension(*var, first, second))
        scriptError(rt, task,
                    format(sj("配列の大きさが大きすぎます(%d,%d)").c_str(), first, second), "dim");
}

void cmdGlobal(Runtime& rt, ScriptTask& task) {
    if (task.top == 0) {
        scriptError(rt, task, sj("変数名がありません"), "global");
        return;
    }
    // The raw top value is used, not looked up. Only a kVarRef with a register number in 0 to
    // kRegisterCount-1 is declared global.
    Value* v = popRaw(task);
    if (v && v->kind == kVarRef && v->i >= 0 && v->i < kRegisterCount) {
        int reg = v->i;
        releaseValue(rt, v);
        declareGlobal(rt, reg);
        return;
    }
    releaseValue(rt, v);
    scriptError(rt, task, sj("変数名ではありません"), "global");
}

void cmdDimsize(Runtime& rt, ScriptTask& task) {
    int32_t selector = ngetint(rt, task);
    Variable* var = ngetbody(rt, task);
    int32_t result = -1;
    // Sizes may be stored negative, so their absolute value is pushed: a stored -3 reads as 3.
    // Other selectors, or no variable, give -1.
    if (var && selector == 0) result = var->dim0 < 0 ? -var->dim0 : var->dim0;
    if (var && selector == 1) result = var->dim1 < 0 ? -var->dim1 : var->dim1;
    pushInt(rt, task, result);
}

void cmdPool(Runtime& rt, ScriptTask& task) {
    // -2 pushes the touched cell count and -1 pushes the capacity. n of 0 or more rebuilds the
    // pool with n cells and pushes nothing. Values below -2 do nothing.
    int32_t n = ngetint(rt, task);
    if (n == -2)
        pushInt(rt, task, rt.pool.touchedCells());
    else if (n == -1)
        pushInt(rt, task, rt.pool.capacity());
    else if (n >= 0)
        rt.pool.build(n);
}

} // namespace

void setWindowTitle(Runtime& rt, std::string_view text) {
    // The stored copy is cut first, and the UI is given that copy.
    rt.windowTitle.assign(text.substr(0, 1023));
    rt.platform.ui->setWindowTitle(rt.windowTitle);
}

void registerStatements(CommandTable& t) {
    // c_goto and c_goto1 share cmdGoto; every other command here has its own handler.
    t.set(Cmd::c_goto, cmdGoto);
    t.set(Cmd::c_goto1, cmdGoto);
    t.set(Cmd::c_ifgoto, cmdIfgoto);
    t.set(Cmd::c_nifgoto, cmdNifgoto);
    t.set(Cmd::c_return, cmdReturn);
    t.set(Cmd::c_end, cmdEnd);
    t.set(Cmd::c_chain, cmdChain);
    t.set(Cmd::c_spawn, cmdSpawn);
    t.set(Cmd::c_taskno, cmdTaskno);
    t.set(Cmd::c_mark, cmdMark);
    t.set(Cmd::c_taskname, cmdTaskname);
    t.set(Cmd::c_title, cmdTitle);
    t.set(Cmd::c_argset, cmdArgset);
    t.set(Cmd::c_dropframe, cmdDropframe);
    t.set(Cmd::c_retaddr, cmdRetaddr);
    t.set(Cmd::c_argcount, cmdArgcount);
    t.set(Cmd::c_kindof, cmdKindof);
    t.set(Cmd::c_refset, cmdRefset);
    t.set(Cmd::c_unref, cmdUnref);
    t.set(Cmd::c_int, cmdInt);
    t.set(Cmd::c_dim, cmdDim);
    t.set(Cmd::c_global, cmdGlobal);
    t.set(Cmd::c_dimsize, cmdDimsize);
    t.set(Cmd::c_tagname, cmdTagname);
    t.set(Cmd::c_pool, cmdPool);
}

} // namespace zelk
