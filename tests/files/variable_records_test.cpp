// Variable records: the exact bytes of fsave, round trips through fload of every kind
// and shape, and fload on broken data.
#include "files/variable_records.h"

#include "files_fixture.h"
#include "vm/interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zelk::files {
namespace {

using test::le32s;
using Bytes = std::vector<uint8_t>;

// Builds global variables and pool values by hand, so records can be saved and loaded without a
// script. In make, a first dimension of 0 gives a scalar, and a negative one gives a
// two-dimensional array of |first| x second.
struct Records : test::TestRuntime {
    Variable& make(int reg, int32_t first, int32_t second = 0) {
        Variable* v = rt.store.create(rt.globals, reg);
        rt.store.redimension(*v, first, second);
        return *v;
    }
    Value* value(int32_t kind, int32_t payload = 0) {
        Value* v = allocValue(rt);
        v->kind = kind;
        v->ref = nullptr;
        v->i = payload;
        return v;
    }
    Value* string(std::string_view bytes) {
        Value* v = allocValue(rt);
        v->kind = kString;
        v->s = new StringData;
        // The length alone bounds the text; the spare byte after it is never written here.
        v->s->length = static_cast<int32_t>(bytes.size());
        v->s->data = static_cast<char*>(std::malloc(bytes.size() + 1));
        std::memcpy(v->s->data, bytes.data(), bytes.size());
        return v;
    }
    static Bytes saved(const Variable& v) {
        ScriptStream s;
        // saveVariable appends to the stream, and the bytes are copied out before the stream goes
        // away.
        EXPECT_TRUE(saveVariable(s, v));
        return Bytes(s.bytes().begin(), s.bytes().end());
    }
    static ScriptStream streamOf(const Bytes& bytes) {
        ScriptStream s;
        s.assign(bytes);
        return s;
    }
};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(VariableRecords, DocumentedBytes) {
    Records r;
    Variable& scalar = r.make(1, 0);
    scalar.slots[0] = r.value(kInt, 7);
    // A record starts with the first dimension as a little-endian 32-bit word, plus a second word
    // only when the first is negative. Then comes a kind word for each element, followed by that
    // element's payload. Here that is dimension 0, kind 1 and value 7.
    EXPECT_EQ(Records::saved(scalar), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}));

    Variable& pair = r.make(2, 2);
    pair.slots[0] = r.string(std::string_view("ab\0", 3));
    // A string element is kind 3, then its length, then its raw bytes with the NUL included. An
    // element with no Value is just the word -1, with no payload.
    EXPECT_EQ(Records::saved(pair), (le32s({2, 3, 3}) + Bytes{0x61, 0x62, 0x00} + le32s({-1})));

    // Loading the scalar's bytes turns an array into that scalar.
    ScriptStream s = Records::streamOf(Records::saved(scalar));
    // The record decides the shape, not the target: the two-element array becomes a scalar, and
    // the stream is used up.
    ASSERT_EQ(loadVariable(r.rt, pair, s), LoadResult::Loaded);
    EXPECT_EQ(pair.dim0, 0);
    ASSERT_NE(pair.slots[0], nullptr);
    EXPECT_EQ(pair.slots[0]->kind, kInt);
    EXPECT_EQ(pair.slots[0]->i, 7);
    EXPECT_EQ(s.remaining(), 0);
}

TEST(VariableRecords, EveryKindAndShapeRoundTrips) {
    Records r;
    float half = 0.5f, nan = std::nanf("");
    int32_t halfBits, nanBits;
    std::memcpy(&halfBits, &half, 4);
    std::memcpy(&nanBits, &nan, 4);
    // A two-dimensional 3 x 3 array holding one element of each kind, and two empty.
    Variable& grid = r.make(1, -3, 3);
    grid.slots[0] = r.value(kInt, -123456);
    grid.slots[1] = r.value(kReal, halfBits);
    // Reals travel as their bit pattern, so the NaN must come back bit for bit for the final byte
    // comparison to hold.
    grid.slots[2] = r.value(kReal, nanBits);
    grid.slots[3] = r.string(std::string_view("\x83\x5C\x95\x5C", 4));  // no NUL
    grid.slots[4] = r.string(std::string_view("a\0b\0", 4));            // NULs inside and at the end
    grid.slots[5] = r.value(kVarRef, 1023);
    grid.slots[6] = r.value(kLabel, 4096);
    grid.slots[7] = r.value(kLabelDiff, -8);
    Variable& kinds = r.make(2, 4);
    kinds.slots[0] = r.value(kVoid);
    kinds.slots[1] = r.value(kRef);
    kinds.slots[2] = r.value(kConstString);
    kinds.slots[3] = r.value(kFree);
    Variable& text = r.make(3, 0);
    text.slots[0] = r.string(std::string_view("", 0));

    // Several records in one stream, read back in order into other variables.
    ScriptStream s;
    for (const Variable* v : {&grid, &kinds, &text}) ASSERT_TRUE(saveVariable(s, *v));
    const Bytes first(s.bytes().begin(), s.bytes().end());
    // Rewinding to 0 reads the three records back in the order they were written.
    s.position = 0;
    Variable& a = r.make(10, 0);
    // Each target has a shape unlike its record, so every load has to reshape it.
    Variable& b = r.make(11, 5);
    Variable& c = r.make(12, -2, 2);
    for (Variable* v : {&a, &b, &c}) ASSERT_EQ(loadVariable(r.rt, *v, s), LoadResult::Loaded);
    EXPECT_EQ(s.remaining(), 0);

    EXPECT_EQ(a.dim0, -3);
    EXPECT_EQ(a.dim1, 3);
    EXPECT_EQ(b.dim0, 4);
    EXPECT_EQ(c.dim0, 0);
    EXPECT_EQ(a.slots[3]->s->text(), std::string_view("\x83\x5C\x95\x5C", 4));
    EXPECT_EQ(a.slots[4]->s->length, 4);
    ASSERT_NE(a.slots[8], nullptr) << "an element without Value comes back as a Value of kind -1";
    EXPECT_EQ(a.slots[8]->kind, kFree);
    EXPECT_EQ(b.slots[3]->kind, kFree);
    EXPECT_EQ(b.slots[1]->kind, kRef);
    EXPECT_EQ(b.slots[1]->ref, nullptr) << "a loaded reference points nowhere";

    ScriptStream again;
    for (const Variable* v : {&a, &b, &c}) ASSERT_TRUE(saveVariable(again, *v));
    // Saving again gives the first bytes exactly. So an empty slot and a Value of kind kFree are
    // written alike, as the word -1.
    EXPECT_EQ(Bytes(again.bytes().begin(), again.bytes().end()), first);
}

TEST(VariableRecords, BrokenDataStopsWithoutReadingPastTheStream) {
    struct Case {
        const char* what;
        Bytes stream;
        LoadResult result;
        int32_t dim0;
        int elementsRestored;
    };
    // Each target starts as a three-element array that holds 99. A refusal before any element is
    // read leaves dim0 0 and no elements. A break partway keeps the new shape and the elements
    // read so far. A negative second dimension is a valid record with no elements.
    const Case cases[] = {
        {"empty stream", {}, LoadResult::Broken, 0, 0},
        {"first dimension cut", {1, 0}, LoadResult::Broken, 0, 0},
        {"first dimension above the pool", le32s({32769, 1, 1}), LoadResult::Broken, 0, 0},
        {"second dimension missing", le32s({-2}), LoadResult::Broken, 0, 0},
        {"second dimension beyond the data", le32s({-2, 0x40000000, 1, 1}), LoadResult::Broken, 0, 0},
        {"more elements than bytes", le32s({5, 1, 5, 1, 6}), LoadResult::Broken, 0, 0},
        {"record ends early", le32s({3, 1, 5, 1, 6, 1}), LoadResult::Broken, 3, 2},
        {"payload cut", le32s({2, 1, 5, 1}) + Bytes{6, 0}, LoadResult::Broken, 2, 1},
        {"string longer than the data", le32s({2, 1, 5, 3, 100}) + Bytes{'x'}, LoadResult::Broken, 2, 1},
        {"negative string length", le32s({2, 1, 5, 3, -1}) + Bytes{0, 0, 0, 0}, LoadResult::Broken, 2, 1},
        {"negative second dimension: no elements", le32s({-2, -3}), LoadResult::Loaded, -2, 0},
    };
    for (const Case& c : cases) {
        Records r;
        Variable& v = r.make(1, 3);
        v.slots[0] = r.value(kInt, 99);
        ScriptStream s = Records::streamOf(c.stream);
        EXPECT_EQ(loadVariable(r.rt, v, s), c.result) << c.what;
        // Whatever fails, the read position never passes the stream length.
        EXPECT_LE(s.position, s.length) << c.what;
        EXPECT_EQ(v.dim0, c.dim0) << c.what;
        int restored = 0;
        // Filled slots are counted over the current slotCount. The live pool count must match,
        // which shows that the old 99 and any half-read Value were released.
        for (uint32_t i = 0; i < v.slotCount; ++i) restored += v.slots[i] != nullptr;
        EXPECT_EQ(restored, c.elementsRestored) << c.what;
        EXPECT_EQ(r.rt.pool.live(), restored) << c.what << ": the old element and any partial one are released";
    }
}

TEST(VariableRecords, ExhaustedPoolStopsAfterThePoolWarning) {
    Records r;
    Variable& v = r.make(1, 0);
    // Rebuilding the pool with room for two Values leaves no space for the third element of the -3
    // x 1 record.
    r.rt.pool.build(2);
    ScriptStream s = Records::streamOf(le32s({-3, 1, 1, 10, 1, 11, 1, 12}));
    // The load stops with PoolExhausted. The new shape and the first two elements stay, the third
    // slot stays null, and exactly one warning box is shown.
    EXPECT_EQ(loadVariable(r.rt, v, s), LoadResult::PoolExhausted);
    EXPECT_EQ(v.dim0, -3);
    EXPECT_EQ(v.slots[1]->i, 11);
    EXPECT_EQ(v.slots[2], nullptr);
    EXPECT_EQ(r.boxes(), (std::vector<std::string>{"システムの警告|変数使用数が最大値を超えました"}));
}

} // namespace
} // namespace zelk::files
