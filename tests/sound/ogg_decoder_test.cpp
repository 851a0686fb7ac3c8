// The Ogg Vorbis path of the channels: headers, priming, segment filling, looping,
// length, and the ends of truncated or hostile files.
#include "sound/ogg_decoder.h"
#include "sound/output_format.h"
#include "sound/sample_convert.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zelk::sound {
namespace {

using test::Bytes;

// A decoder over a whole file, as a channel holds one, logging into `log`.
struct Decoding {
    Bytes data;
    int32_t readPosition = 0;
    OggDecoder decoder;
    std::vector<std::string> log;
    SoundLog logger = [this](std::string_view h, std::string_view t) {
        log.push_back(std::string(h) + "/" + std::string(t));
    };

    explicit Decoding(Bytes bytes) : data(std::move(bytes)) {
        OggInput in = input();
        decoder.readHeaders(in, logger);
        decoder.startDecoder(in, logger);
    }
    OggInput input() { return {data.data(), static_cast<int32_t>(data.size()), &readPosition}; }
    // `segments` whole segments of output, as interleaved 16-bit samples.
    std::vector<int16_t> fill(int segments, bool loop, int32_t gain = 1) {
        std::vector<int16_t> out;
        std::vector<uint8_t> segment(kSegmentBytes);
        for (int s = 0; s < segments; ++s) {
            OggInput in = input();
            decoder.fill(in, segment.data(), segment.size(), loop, gain, logger);
            for (size_t i = 0; i < segment.size(); i += 2)
                out.push_back(static_cast<int16_t>(segment[i] | segment[i + 1] << 8));
        }
        return out;
    }
};

// What the file decodes to (libvorbisfile's floats) in our conversion, interleaved.
std::vector<int16_t> reference(const Bytes& ogg, int32_t gain = 1) {
    const auto floats = test::decodeOggFloats(ogg);
    std::vector<int16_t> out;
    for (size_t i = 0; i < floats[0].size(); ++i) {
        const float l = floats[0][i];
        const float r = floats.size() == 2 ? floats[1][i] : l;
        out.push_back(gain == 1 ? convertSampleUnitGain(l) : convertSampleWithGain(l, gain));
        out.push_back(gain == 1 ? convertSampleUnitGain(r) : convertSampleWithGain(r, gain));
    }
    return out;
}

const Bytes& stereoOgg() {
    static const Bytes ogg =
        test::encodeOgg({test::sine(66150, 440, 0.6), test::sine(66150, 660, 0.4)}, 44100);
    return ogg;
}

TEST(OggDecoder, SegmentsHoldTheDecodedSamplesThenSilence) {
    const auto expected = reference(stereoOgg());
    ASSERT_EQ(expected.size(), 2u * 66150);
    Decoding d(stereoOgg());
    EXPECT_TRUE(d.decoder.decoding());
    const auto got = d.fill(10, false); // 81920 frames: past the end
    ASSERT_GE(got.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<ptrdiff_t>(expected.size()), got.end(),
                            [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(d.log.empty());
}

TEST(OggDecoder, LoopStartsAgainAtTheFirstSample) {
    const auto once = reference(stereoOgg());
    Decoding d(stereoOgg());
    const auto got = d.fill(20, true); // 163840 frames: the sound about two and a half times
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], once[i % once.size()]) << "sample " << i;
}

TEST(OggDecoder, MonoPlaysOnBothSidesAndGainApplies) {
    const Bytes mono = test::encodeOgg({test::sine(20000, 300, 0.45)}, 44100);
    for (int32_t gain : {1, 2}) {
        const auto expected = reference(mono, gain);
        Decoding d(mono);
        const auto got = d.fill(3, false, gain);
        ASSERT_GE(got.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin())) << "gain " << gain;
        for (size_t i = 0; i < expected.size(); i += 2)
            ASSERT_EQ(got[i], got[i + 1]);
    }
}

// Offsets of every page tag.
std::vector<size_t> pageStarts(const Bytes& ogg) {
    std::vector<size_t> out;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i)
        if (std::memcmp(ogg.data() + i, "OggS", 4) == 0) out.push_back(i);
    return out;
}

TEST(OggDecoder, LengthFromTheLastGranuleInsideTheData) {
    EXPECT_EQ(OggDecoder::lengthMs(stereoOgg().data(), static_cast<int32_t>(stereoOgg().size())),
              1500);

    // Only the tag at offset 0 counts for nothing.
    Bytes single = {'O', 'g', 'g', 'S'};
    single.resize(64, 0x11);
    EXPECT_EQ(OggDecoder::lengthMs(single.data(), static_cast<int32_t>(single.size())), 0);

    // A tag in the last 13 bytes has its granule field past the end: it is passed over
    // for the one before it.
    auto append = [](Bytes& b, std::initializer_list<int> values) {
        for (int v : values)
            b.push_back(static_cast<uint8_t>(v));
    };
    Bytes tail(64, 0x11);
    append(tail, {'O', 'g', 'g', 'S', 0, 0, 0x44, 0xAC}); // granule cut short
    Bytes early;
    append(early, {0, 0, 'O', 'g', 'g', 'S', 0, 0, 0x88, 0x58, 0x01, 0, 0, 0, 0, 0}); // 88200
    for (uint8_t b : tail)
        early.push_back(b);
    EXPECT_EQ(OggDecoder::lengthMs(early.data(), static_cast<int32_t>(early.size())), 2000);
    EXPECT_EQ(OggDecoder::lengthMs(tail.data(), static_cast<int32_t>(tail.size())), 0);
    EXPECT_EQ(OggDecoder::lengthMs(nullptr, 0), 0);
}

// An Ogg stream of the given packets, one page each.
Bytes oggPages(const std::vector<std::string>& packets) {
    ogg_stream_state os;
    ogg_stream_init(&os, 7);
    Bytes out;
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet p{};
        p.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].data()));
        p.bytes = static_cast<long>(packets[i].size());
        p.b_o_s = i == 0;
        p.e_o_s = i + 1 == packets.size();
        p.granulepos = 0;
        p.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&os, &p);
        ogg_page page;
        while (ogg_stream_flush(&os, &page)) {
            for (long b = 0; b < page.header_len; ++b)
                out.push_back(page.header[b]);
            for (long b = 0; b < page.body_len; ++b)
                out.push_back(page.body[b]);
        }
    }
    ogg_stream_clear(&os);
    return out;
}

struct HostileCase {
    const char* what;
    Bytes bytes;
    std::vector<std::string> log; // logged in this order (at least)
};

TEST(OggDecoder, TruncatedAndHostileFilesEndWithALogEntryAndSilence) {
    const Bytes& ogg = stereoOgg();
    const auto pages = pageStarts(ogg);
    ASSERT_GE(pages.size(), 4u);
    Bytes corrupted = ogg;
    corrupted[pages[3] + 1] = 'x'; // one page tag broken in the middle of the audio
    // Well-formed pages whose packets are not Vorbis headers.
    const Bytes notVorbis = oggPages({"\x01opus-like header", "\x03second", "\x05third", "audio"});

    const HostileCase cases[] = {
        {"half a first page", Bytes(ogg.begin(), ogg.begin() + 30), {"Sndskip/error1"}},
        {"no page at all", Bytes(5000, 0x41), {"Sndskip/error1"}},
        {"first page only",
         Bytes(ogg.begin(), ogg.begin() + static_cast<ptrdiff_t>(pages[1])),
         {"Sndskip/error6"}},
        {"headers only",
         Bytes(ogg.begin(), ogg.begin() + static_cast<ptrdiff_t>(pages[2])),
         {"sndtop/error9"}},
        {"not a Vorbis stream", notVorbis, {"Sndskip/error4"}},
        {"broken page tag", corrupted, {"Sndcopy/error8"}},
    };
    for (const auto& c : cases) {
        for (bool loop : {false, true}) {
            Decoding d(c.bytes);
            const auto out = d.fill(10, loop); // must end, whatever the input
            EXPECT_EQ(out.size(), 10u * kSegmentBytes / 2) << c.what;
            std::string all;
            for (const auto& entry : d.log)
                all += entry + " ";
            for (const auto& entry : c.log)
                EXPECT_NE(std::find(d.log.begin(), d.log.end(), entry), d.log.end())
                    << c.what << ": " << entry << " in " << all;
            EXPECT_LE(d.readPosition, static_cast<int32_t>(c.bytes.size())) << c.what;
        }
    }
    // A stream without a single audio sample is silent, looping or not.
    Decoding headersOnly(Bytes(ogg.begin(), ogg.begin() + static_cast<ptrdiff_t>(pages[2])));
    const auto out = headersOnly.fill(2, true);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

} // namespace
} // namespace zelk::sound
