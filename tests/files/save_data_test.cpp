// The save-data encoding: the exact bytes of the documented examples, the one-pass
// encoder against the definition, and what the reader refuses.
#include "files/save_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace zelk::files {
namespace {

using Bytes = std::vector<uint8_t>;

// The unmasked list bytes of an encoding (after the length, before the extra byte).
Bytes unmaskedLists(const Bytes& encoded) {
    // Byte 3 of the header is the top byte of the length masked with the key. For any length below
    // 2^24 that top byte is 0, so byte 3 is the key itself. The key is the low byte of the length,
    // as fileWithLists builds it.
    const uint8_t k = encoded[3];
    Bytes lists;
    // The loop stops one byte short of the end to leave out the extra byte. Every byte between is
    // XORed back with the key.
    for (size_t i = 4; i + 1 < encoded.size(); ++i) lists.push_back(encoded[i] ^ k);
    return lists;
}

// The unmasked bytes of the list of one value.
Bytes listOf(const Bytes& encoded, int value) {
    Bytes lists = unmaskedLists(encoded);
    size_t at = 0;
    // Every list ends in a 0, so skipping `value` terminators lands on the start of that value's
    // list. For value 7, the lists of values 0 to 6 are passed over first.
    for (int v = 0; v < value; ++v) at = std::find(lists.begin() + at, lists.end(), 0) - lists.begin() + 1;
    Bytes list;
    while (lists[at] != 0) list.push_back(lists[at++]);
    return list;
}

TEST(SaveData, ThreeByteExampleEncodesExactly) {
    const Bytes data = {0x41, 0x42, 0x41};
    // With length 3 the key is 3, so the masked header reads 00 03 03 03. Each empty list is a
    // lone masked terminator, 03.
    Bytes expected = {0x00, 0x03, 0x03, 0x03};
    for (int v = 0; v < 0x41; ++v) expected.push_back(0x03);
    for (uint8_t b : {0x02, 0x01, 0x03}) expected.push_back(b);  // 0x41: differences 1, 2
    for (uint8_t b : {0x01, 0x03}) expected.push_back(b);        // 0x42: difference 2
    for (int v = 0x43; v <= 0xFF; ++v) expected.push_back(0x03);
    expected.push_back(0x03);  // the extra 0
    EXPECT_EQ(encodeSaveData(data), expected);
    EXPECT_EQ(encodeSaveDataByDefinition(data), expected);
}

TEST(SaveData, DifferencesAreStoredAsRunsOf254) {
    struct Case {
        uint32_t position;  // of the only byte 0x07, the previous one being -1
        Bytes stored;
    };
    // A difference is stored as one 0xFF for each 254 taken off, then a last byte from 1 to 0xFE.
    // That last byte is never 0, so an exact multiple such as 508 ends in 0xFE rather than in 0xFF
    // and 0.
    const Case cases[] = {
        {0, {0x01}},
        {252, {0xFD}},
        {253, {0xFE}},              // 254
        {254, {0xFF, 0x01}},        // 255
        {300, {0xFF, 0x2F}},        // 301 = 254 + 47
        {507, {0xFF, 0xFE}},        // 508
        {508, {0xFF, 0xFF, 0x01}},  // 509
    };
    for (const Case& c : cases) {
        // Every other byte is 0, so 0x07 is the only entry in list 7. Counted from -1, its
        // difference is position + 1.
        Bytes data(c.position + 1, 0);
        data[c.position] = 0x07;
        const Bytes encoded = encodeSaveData(data);
        EXPECT_EQ(listOf(encoded, 7), c.stored) << "position " << c.position;
        Bytes back;
        ASSERT_EQ(decodeSaveData(encoded, back), DecodeStatus::Ok);
        EXPECT_EQ(back, data);
    }
}

TEST(SaveData, OnePassEncoderMatchesTheDefinitionAndRoundTrips) {
    std::mt19937 random(12345);
    // Sizes on both sides of 256 and 65536 make the length fill one, two and three bytes, and so
    // change the key.
    for (size_t size : {1u, 2u, 255u, 256u, 257u, 1000u, 4096u, 70000u}) {
        for (int alphabet : {1, 3, 256}) {
            Bytes data(size);
            // Alphabet 1 gives all zeros, alphabet 3 gives only 0, 85 and 170, and alphabet 256
            // gives any byte.
            for (auto& b : data) b = static_cast<uint8_t>(random() % alphabet * (256 / alphabet));
            const Bytes encoded = encodeSaveData(data);
            ASSERT_EQ(encoded, encodeSaveDataByDefinition(data)) << size << " bytes, alphabet " << alphabet;
            Bytes back;
            ASSERT_EQ(decodeSaveData(encoded, back), DecodeStatus::Ok);
            EXPECT_EQ(back, data);
        }
    }
}

// A save-data file of length L whose lists are given unmasked (value -> list bytes
// without its ending 0); the other lists are empty.
Bytes fileWithLists(uint32_t length, const std::map<int, Bytes>& lists, bool extraByte = true) {
    // The key is the low byte of the length, so the first header byte always masks to 0.
    const auto k = static_cast<uint8_t>(length);
    Bytes file;
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>((length >> shift) ^ k));
    for (int v = 0; v < 256; ++v) {
        if (auto it = lists.find(v); it != lists.end())
            for (uint8_t b : it->second) file.push_back(b ^ k);
        file.push_back(k);
    }
    if (extraByte) file.push_back(k);
    return file;
}

TEST(SaveData, ReaderRefusesWhatCannotBeData) {
    // Value 0x41 sits at positions 0 and 2 and value 0x42 at position 1: the same data as the
    // three-byte example.
    const Bytes good = fileWithLists(3, {{0x41, {1, 2}}, {0x42, {2}}});
    struct Case {
        const char* what;
        Bytes file;
        DecodeStatus status;
        Bytes data;
    };
    // "Position at the length" adds 1 and then 3 to -1, which reaches position 3 in 3 bytes. "Far
    // past" adds 254 + 254 + 9 = 517, which is position 516. Dropping two bytes loses the extra
    // byte and the terminator of list 0xFF. A lone 0xFF in list 7 adds 254 but stores no position,
    // so only 8 lands, at position 1.
    const Case cases[] = {
        {"the example", good, DecodeStatus::Ok, {0x41, 0x42, 0x41}},
        {"extra byte missing", Bytes(good.begin(), good.end() - 1), DecodeStatus::Ok, {0x41, 0x42, 0x41}},
        {"empty file", {}, DecodeStatus::Unreadable, {}},
        {"three bytes", {0, 0, 0}, DecodeStatus::Unreadable, {}},
        {"length 0", fileWithLists(0, {}), DecodeStatus::Unreadable, {}},
        {"position at the length", fileWithLists(3, {{0x41, {1, 3}}}), DecodeStatus::Corrupt, {}},
        {"position far past the length", fileWithLists(3, {{0, {0xFF, 0xFF, 9}}}), DecodeStatus::Corrupt, {}},
        {"lists end early", Bytes(good.begin(), good.end() - 2), DecodeStatus::Corrupt, {}},
        {"254-steps alone store nothing", fileWithLists(3, {{7, {0xFF}}, {8, {2}}}), DecodeStatus::Ok, {0, 8, 0}},
    };
    for (const Case& c : cases) {
        // The output starts non-empty, so each case also shows that Ok replaces it and that a
        // refusal leaves it empty.
        Bytes data = {1, 2, 3};
        EXPECT_EQ(decodeSaveData(c.file, data), c.status) << c.what;
        EXPECT_EQ(data, c.data) << c.what;
    }
}

TEST(SaveData, PositionsNoListNamesStayZero) {
    Bytes data;
    // Value 9 at difference 4 lands on position 3. The positions no list names read 0, even though
    // the list of value 0 is empty.
    ASSERT_EQ(decodeSaveData(fileWithLists(5, {{9, {4}}}), data), DecodeStatus::Ok);
    EXPECT_EQ(data, (Bytes{0, 0, 0, 9, 0}));
}

} // namespace
} // namespace zelk::files
