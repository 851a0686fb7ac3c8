// The FFmpeg decoder: numbered pictures converted in order, ranges that start on and
// between key frames, the sound's place in time, and files that are not movies.
#include "movie/movie_decoder.h"
#include "movie/movie_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

using movie::AudioChunk;
using movie::MovieDecoder;
using movie::VideoPicture;

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Decoded {
    std::vector<int64_t> indices;
    std::vector<int> numbers; // what each picture shows
    std::vector<AudioChunk> sound;
};

Decoded decodeAll(MovieDecoder& decoder) {
    Decoded out;
    VideoPicture picture;
    AudioChunk chunk;
    for (;;) {
        const auto step = decoder.next(picture, chunk);
        if (step == MovieDecoder::Output::End) break;
        if (step == MovieDecoder::Output::Video) {
            out.indices.push_back(picture.index);
            out.numbers.push_back(
                frameNumberIn(picture.pixels, picture.width, 0, 0, picture.width, picture.height));
        } else {
            out.sound.push_back(chunk);
        }
    }
    return out;
}

std::unique_ptr<MovieDecoder> openMovie(std::string_view name) {
    auto decoder = std::make_unique<MovieDecoder>();
    std::string error;
    EXPECT_TRUE(decoder->openFile(testMovie(name).string(), error)) << name << ": " << error;
    decoder->setOutputSize(32, 24);
    return decoder;
}

TEST(MovieDecoder, ReadsTheMovieFacts) {
    for (const char* name : {"numbered.mpg", "numbered.avi"}) {
        auto decoder = openMovie(name);
        const auto& info = decoder->info();
        EXPECT_TRUE(info.hasVideo) << name;
        EXPECT_EQ(info.hasAudio, std::string_view(name).ends_with(".mpg")) << name;
        EXPECT_EQ(info.width, 64) << name;
        EXPECT_EQ(info.height, 48) << name;
        EXPECT_DOUBLE_EQ(info.frameRate, 30.0) << name;
        EXPECT_NEAR(static_cast<double>(info.frameCount), 120.0, 2.0) << name;
    }
}

// Every range gives exactly its frames, in order, each showing its own number; the
// ranges start on a key frame (0, 48), between key frames (50) and end anywhere.
TEST(MovieDecoder, RangesGiveExactlyTheirFrames) {
    struct Case {
        const char* name;
        int64_t first, last;
        int64_t expectFirst, expectLast;
    } cases[] = {
        {"numbered.mpg", 0, -1, 0, 119},  {"numbered.mpg", 50, 100, 50, 100},
        {"numbered.mpg", 48, 60, 48, 60}, {"numbered.mpg", 119, -1, 119, 119},
        {"numbered.avi", 0, -1, 0, 119},  {"numbered.avi", 50, 100, 50, 100},
        {"numbered.avi", 7, 7, 7, 7},
    };
    for (const Case& c : cases) {
        auto decoder = openMovie(c.name);
        decoder->setRange(c.first, c.last);
        const Decoded d = decodeAll(*decoder);
        ASSERT_FALSE(d.indices.empty()) << c.name << " " << c.first;
        EXPECT_EQ(d.indices.size(), static_cast<size_t>(c.expectLast - c.expectFirst + 1))
            << c.name << " " << c.first;
        for (size_t i = 0; i < d.indices.size(); ++i) {
            EXPECT_EQ(d.indices[i], c.expectFirst + static_cast<int64_t>(i)) << c.name;
            EXPECT_EQ(d.numbers[i], c.expectFirst + static_cast<int64_t>(i)) << c.name;
        }
    }
}

// A range chosen after the movie played a while seeks back as well as forward.
TEST(MovieDecoder, ANewRangeSeeksFromWhereverDecodingStands) {
    auto decoder = openMovie("numbered.mpg");
    decoder->setRange(90, -1);
    decodeAll(*decoder);
    decoder->setRange(10, 12);
    EXPECT_EQ(decodeAll(*decoder).numbers, (std::vector<int>{10, 11, 12}));
    decoder->setRange(0, 1);
    EXPECT_EQ(decodeAll(*decoder).numbers, (std::vector<int>{0, 1}));
}

// The sound comes at 44100 Hz stereo from the range's start: silent for the movie's
// first half second, then the tone.
TEST(MovieDecoder, SoundStartsAtTheRangeStart) {
    for (const int64_t first : {int64_t{0}, int64_t{30}}) {
        auto decoder = openMovie("numbered.mpg");
        decoder->setRange(first, -1);
        const Decoded d = decodeAll(*decoder);
        ASSERT_FALSE(d.sound.empty());
        const int64_t startUs = first * 1000000 / 30;
        EXPECT_NEAR(static_cast<double>(d.sound.front().timeUs), static_cast<double>(startUs),
                    30000.0);
        // Where the tone begins, in movie time.
        int64_t onsetUs = -1;
        for (const AudioChunk& c : d.sound) {
            for (size_t i = 0; i < c.samples.size() && onsetUs < 0; i += 2)
                if (std::abs(c.samples[i]) > 1000) // the tone's amplitude is about 2900
                    onsetUs = c.timeUs + static_cast<int64_t>(i / 2) * 1000000 / 44100;
            if (onsetUs >= 0) break;
        }
        const int64_t expected = std::max<int64_t>(500000, startUs);
        EXPECT_NEAR(static_cast<double>(onsetUs), static_cast<double>(expected), 15000.0) << first;
    }
}

TEST(MovieDecoder, BytesThatAreNoMovieDoNotOpen) {
    std::vector<uint8_t> noise(5000);
    uint32_t state = 7;
    for (auto& b : noise)
        b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    for (const auto& bytes : {std::vector<uint8_t>{}, noise}) {
        MovieDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.openMemory(bytes, error));
        EXPECT_FALSE(error.empty());
        VideoPicture picture;
        AudioChunk chunk;
        EXPECT_EQ(decoder.next(picture, chunk), MovieDecoder::Output::End);
    }
}

// A movie cut short decodes what it holds, then ends.
TEST(MovieDecoder, ACutMovieEndsEarly) {
    const auto whole = fileBytes(testMovie("numbered.mpg"));
    const std::vector<uint8_t> half(whole.begin(),
                                    whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.openMemory(half, error)) << error;
    decoder.setOutputSize(32, 24);
    const Decoded d = decodeAll(decoder);
    ASSERT_GT(d.indices.size(), 10u);
    EXPECT_LT(d.indices.size(), 120u);
    // The pictures before the cut are whole.
    for (size_t i = 0; i + 3 < d.indices.size(); ++i)
        EXPECT_EQ(d.numbers[i], static_cast<int>(i));
}

// A decoder that opened other movies before (it keeps their resampler and scaler)
// gives what a new decoder gives: the same pictures, the same sound to the sample.
TEST(MovieDecoder, OpeningAnotherMovieGivesWhatANewDecoderGives) {
    struct Step {
        const char* name;
        int64_t first;
    };
    MovieDecoder decoder;
    for (const Step step : {Step{"numbered.mpg", 30}, Step{"numbered.avi", 0},
                            Step{"numbered.mpg", 0}, Step{"numbered.mpg", 50}}) {
        std::string error;
        ASSERT_TRUE(decoder.openFile(testMovie(step.name).string(), error)) << error;
        decoder.setOutputSize(32, 24);
        decoder.setRange(step.first, -1);
        const Decoded got = decodeAll(decoder);
        auto fresh = openMovie(step.name);
        fresh->setRange(step.first, -1);
        const Decoded want = decodeAll(*fresh);
        EXPECT_EQ(got.numbers, want.numbers) << step.name << " from " << step.first;
        ASSERT_EQ(got.sound.size(), want.sound.size()) << step.name << " from " << step.first;
        for (size_t i = 0; i < got.sound.size(); ++i) {
            EXPECT_EQ(got.sound[i].timeUs, want.sound[i].timeUs) << step.name << " chunk " << i;
            EXPECT_EQ(got.sound[i].samples, want.sound[i].samples) << step.name << " chunk " << i;
        }
    }
}

// A named container is read as that format; a name FFmpeg does not know opens nothing;
// video larger than the limits is not decoded (the sound still plays).
TEST(MovieDecoder, LimitsNameTheContainerAndBoundThePicture) {
    const auto avi = fileBytes(testMovie("numbered.avi"));
    const auto mpg = fileBytes(testMovie("numbered.mpg"));
    struct Case {
        const std::vector<uint8_t>* bytes;
        const char* format;
        int maxWidth;
        bool opens, hasVideo;
    } cases[] = {
        {&avi, "avi", 8192, true, true},         {&mpg, "mpeg", 8192, true, true},
        {&mpg, "no-such-format", 8192, false, false}, {&avi, "", 63, false, false},
        {&mpg, "", 63, true, false},              {&mpg, "mpeg", 64, true, true},
    };
    for (const Case& c : cases) {
        movie::DecoderLimits limits;
        limits.format = c.format;
        limits.maxWidth = c.maxWidth;
        MovieDecoder decoder(limits);
        std::string error;
        const bool opened = decoder.openMemory(*c.bytes, error);
        EXPECT_EQ(opened, c.opens) << c.format << " " << c.maxWidth << ": " << error;
        EXPECT_EQ(decoder.info().hasVideo, c.hasVideo) << c.format << " " << c.maxWidth;
        if (!opened) {
            EXPECT_FALSE(error.empty());
        }
    }
}

} // namespace
} // namespace zelk::test
