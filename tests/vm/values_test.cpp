/*
 * Tests for the VM's value pool, variable store, value formatting and template expansion.
 * TestRuntime drives the pool and store by direct calls. ScriptRun assembles a short script and
 * runs it to its end, then exposes the stack, the task's variables and the last message box.
 * Message boxes are compared by exact caption and text, so any change to message wording or to the
 * reporting function's name breaks these checks.
 */
#include "support/script.h"
#include "vm/format.h"

#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::ScriptRun;
using zelk::test::TestRuntime;

// A pool of four hands out cells 0 to 3 in order. A fifth request returns null and raises one
// warning box. The released cell 2 is handed out again at once, so freed cells are reused last in,
// first out.
TEST(ValuePool, FreeCellsFormAStack) {
    TestRuntime t;
    t.rt.pool.build(4);
    Value* cells[4];
    for (auto& c : cells) {
        c = allocValue(t.rt);
        ASSERT_NE(c, nullptr);
        c->kind = kInt;
    }
    EXPECT_EQ(cells[0]->cell, 0u);
    EXPECT_EQ(cells[3]->cell, 3u);
    // A full pool does not grow; the caller gets null and must cope with it.
    EXPECT_EQ(allocValue(t.rt), nullptr);
    EXPECT_EQ(t.boxes(), std::vector<std::string>{"システムの警告|変数使用数が最大値を超えました"});
    t.rt.pool.release(cells[2]);
    EXPECT_EQ(allocValue(t.rt), cells[2]);
}

TEST(ValuePool, TouchedCellsCountThePeakNotTheLive) {
    ScriptRun run(R"(
        push 1
        push 2
        push 3
        eos             ; three values were live together, then released
        push -2
        pool
        end
    )");
    // The pool is rebuilt to 100 cells before the script runs, so the counts start from this fresh
    // pool.
    run.rt.pool.build(100);
    run.runToEnd();
    // Warning box from eos aside, the count is 3 plus the cells of `push -2` and the result.
    ASSERT_FALSE(run.stack().empty());
    EXPECT_EQ(run.stack().back(), "Int 3");
}

// The script's pool 10 rebuilds the pool while r5 still owns a string cell. The rebuild must carry
// that cell over and keep handing out the others.
TEST(ValuePool, RebuildKeepsLiveValues) {
    ScriptRun run(R"(
        var 5
        push "kept"
        set
        push 10
        pool            ; rebuild while r5 holds a string
        var 6
        push "new"
        set
        end
    )");
    run.runToEnd();
    // No box means the rebuild and every allocation after it succeeded.
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(run.rt.pool.capacity(), 10);
    EXPECT_EQ(ScriptRun::describe(run.task().vars.find(5)->slots[0]), "String kept");
    EXPECT_EQ(ScriptRun::describe(run.task().vars.find(6)->slots[0]), "String new");
    // Distinct cells show that the rebuilt pool did not hand out r5's live cell a second time.
    EXPECT_NE(run.task().vars.find(5)->slots[0], run.task().vars.find(6)->slots[0]);
}

// Growing keeps existing element pointers and fills new slots with null. Shrinking releases the
// dropped elements: the elements at indexes 0, 1 and 2 hold 10, 11 and 12, and shrinking to 2
// frees only the one at index 2, so live falls by one.
TEST(Variables, RedimensionKeepsWhatFits) {
    TestRuntime t;
    Variable* v = t.rt.store.create(t.task().vars, 1);
    ASSERT_TRUE(t.rt.store.redimension(*v, 3, 0));
    for (int i = 0; i < 3; ++i) v->slots[i] = makeInt(t.rt, i + 10);
    Value* third = v->slots[2];
    ASSERT_TRUE(t.rt.store.redimension(*v, 5, 0));
    EXPECT_EQ(v->dim0, 5);
    EXPECT_EQ(v->slots[2], third);
    EXPECT_EQ(v->slots[3], nullptr);
    int live = t.rt.pool.live();
    ASSERT_TRUE(t.rt.store.redimension(*v, 2, 0));
    EXPECT_EQ(t.rt.pool.live(), live - 1);  // element 2 released

    Variable* s = t.rt.store.create(t.task().vars, 2);
    s->slots[0] = makeInt(t.rt, 7);
    // First dimension -2 and second dimension 2 give 4 slots. The old element stays in slot 0 and
    // the new slots are null.
    ASSERT_TRUE(t.rt.store.redimension(*s, -2, 2));
    EXPECT_EQ(s->slotCount, 4u);
    EXPECT_EQ(s->slots[0]->i, 7);
    EXPECT_EQ(s->slots[1], nullptr);
    EXPECT_EQ(s->slots[3], nullptr);
    ASSERT_TRUE(t.rt.store.redimension(*s, 0, 0));
    EXPECT_EQ(s->dim0, 0);
    EXPECT_EQ(s->slots[0]->i, 7);  // a scalar again, with element (0, 0)
    // A request this large is refused with false instead of being allocated.
    EXPECT_FALSE(t.rt.store.redimension(*s, -100000, 100000));
}

// Reading element (3, 0) of a 3 x 2 array goes through findreg, which reports the index and the
// bounds. The script then carries on with the stack as shown below.
TEST(Variables, ArrayBoundsErrors) {
    ScriptRun twoD(R"(
        var 10
        push 2
        push -3
        dim             ; 3 x 2
        push 0
        push 3
        var 10
        kindof          ; element (3, 0): out of range
        end
    )");
    twoD.runToEnd();
    EXPECT_EQ(twoD.lastCaption(), "findreg in -1(16:test)");
    EXPECT_EQ(twoD.lastText(), "２次配列参照が範囲外です(変数:#a[hex],id:(3,-1)[d],max:(3,2)[d])");
    // The second index (0) was not popped; kindof then pushed its neutral result.
    EXPECT_EQ(twoD.stack(), (std::vector<std::string>{"Int 0", "Int 0"}));

    // Adding element 5 of a one-dimensional array of 3 reports the one-dimensional form of the
    // bounds message.
    ScriptRun oneD("var 1\npush 3\ndim\npush 5\nvar 1\npush 1\nadd\nend\n");
    oneD.runToEnd();
    EXPECT_EQ(oneD.lastText(), "配列参照が範囲外です(変数:#1[hex],id:5[d],max:3[d])");
}

TEST(Variables, UninitialisedAndUnusedReads) {
    // Variable 2 exists after dim but its slot was never set, so reading it through ngetvar raises
    // the uninitialised-variable box.
    ScriptRun uninit("var 2\npush 0\ndim\nvar 2\npush 1\nadd\nend\n");
    uninit.runToEnd();
    EXPECT_EQ(uninit.lastText(), "未初期化変数(#2[hex])を使用しました");
    EXPECT_EQ(uninit.lastCaption(), "ngetvar in -1(5:test)");
}

TEST(Variables, ReferencesFollowOneLevel) {
    TestRuntime t;
    VarTable& vars = t.task().vars;
    Variable* a = t.rt.store.create(vars, 1);
    Variable* b = t.rt.store.create(vars, 2);
    a->slots[0] = makeInt(t.rt, 42);
    Value* ref = allocValue(t.rt);
    ref->kind = kRef;
    ref->ref = &a->slots[0];
    b->slots[0] = ref;

    t.pushVarRef(2);
    // With true, ngetvar follows a kRef one level to the value it points at. With false, it
    // returns the kRef cell itself. The caller releases both results.
    Value* followed = ngetvar(t.rt, t.task(), true);
    EXPECT_EQ(ScriptRun::describe(followed), "Int 42");
    t.pushVarRef(2);
    Value* raw = ngetvar(t.rt, t.task(), false);
    EXPECT_EQ(raw->kind, kRef);
    EXPECT_EQ(raw->ref, &a->slots[0]);
    releaseValue(t.rt, followed);
    releaseValue(t.rt, raw);

    // Reshaping the referenced variable leaves the reference dangling: reading through
    // it is a clear error, never a read of freed memory.
    ASSERT_TRUE(t.rt.store.redimension(*a, 4, 0));
    t.pushVarRef(2);
    EXPECT_EQ(ngetvar(t.rt, t.task(), true), nullptr);
    EXPECT_EQ(t.lastText(), "参照先の変数はもうありません");
}

TEST(Templates, ExpandVariablesAndPoppedValues) {
    ScriptRun run("end\n");
    // expandTemplate returns cp932 bytes; utf8 converts them so the results read as plain text.
    auto expand = [&](std::string_view bytes) {
        return zelk::test::utf8(expandTemplate(run.rt, run.task(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    };
    using std::string_literals::operator""s;
    // An escape naming a variable that does not exist expands to nothing. Once the variable exists
    // but has no value, it expands to the placeholder. Once it is set, it expands to the value.
    EXPECT_EQ(expand("A\x07" "0012B"s), "AB");  // no variable 12 at all
    Variable* v = run.rt.store.create(run.task().vars, 12);
    EXPECT_EQ(expand("A\x07" "0012B"s), "A[no initialize reg - 12]B");
    v->slots[0] = makeInt(run.rt, 5);
    EXPECT_EQ(expand("A\x07" "0012B"s), "A5B");

    Variable* one = run.rt.store.create(run.task().vars, 1);
    one->slots[0] = makeInt(run.rt, 7);
    // An escape with fixed-size fields before the four-digit variable number controls padding.
    // Here variable 1, which holds 7, comes out as 007.
    std::string padded = "\x08\xFD\xFF\xFF\xFF\0\0\0\0\0\0\0\0" "0001"s;
    EXPECT_EQ(expand(padded), "007");
    std::string wide = padded;
    wide[9] = 1;  // full-width flag
    // Compared without conversion: the full-width flag gives the same digits in cp932 full-width
    // form.
    EXPECT_EQ(expandTemplate(run.rt, run.task(), reinterpret_cast<const uint8_t*>(wide.data()), wide.size()),
              "\x82\x4F\x82\x4F\x82\x56");

    // Each 09 escape pops the top: the first takes the value pushed last.
    run.pushInt(1);
    run.pushString("x");
    EXPECT_EQ(expand("[\x09|\x09]"s), "[x|1]");
    // Both escapes popped the stack, so its top is back at 0.
    EXPECT_EQ(run.task().top, 0);
}

// formatValue writes a fixed text for each non-numeric kind. A Real gets six decimals.
TEST(Templates, FormatValueOfEveryKind) {
    Value v{};
    v.kind = kFree;
    EXPECT_EQ(formatValue(&v), "(null)");
    v.kind = kVoid;
    EXPECT_EQ(formatValue(&v), "(void)");
    v.kind = kReal;
    v.f = 2.5f;
    EXPECT_EQ(formatValue(&v), "2.500000");
    v.kind = kVarRef;
    v.i = 9;
    EXPECT_EQ(formatValue(&v), "(reg:9)");
    v.kind = kLabel;
    EXPECT_EQ(formatValue(&v), "(lab:9)");
    v.kind = kLabelDiff;
    EXPECT_EQ(formatValue(&v), "(off:9)");
    v.kind = kRef;
    EXPECT_EQ(formatValue(&v), "");
    v.kind = kInt;
    v.i = -5;
    // A negative width pads with zeros after the sign; a positive width pads with spaces on the
    // left.
    EXPECT_EQ(formatValueWidth(&v, -4, 0), "-005");
    EXPECT_EQ(formatValueWidth(&v, 4, 0), "  -5");
    // Widths beyond the item limit are cut instead of growing without bound.
    EXPECT_EQ(formatValueWidth(&v, 1 << 30, 0).size(), 2047u);
}
