// Decoding speed of the FD and FE compressed pictures beside libpng decoding the same
// picture as PNG, all into 32-bit 0xAARRGGBB pixels.  Bytes processed count the
// decoded pixels (width * height * 4).
//
// Pictures: an 800 x 600 photograph (ImageMagick's built-in "wizard:" stretched; a
// procedural stand-in when ImageMagick is missing) and a flat-colour drawing of the
// same size.  The counters give each file's size in bytes.

#include "picture/compressed_picture.h"
#include "picture/fd_format.h"
#include "picture/picture_encoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if ZELK_HAVE_PNG
#include <png.h>
#endif

namespace {

// Every picture, encoder call and byte counter below assumes this fixed size, so changing it
// changes all of them together.
constexpr int kWidth = 800, kHeight = 600;

// Holds one set of pixels and its three encodings, all built once in makePicture; png stays empty
// when libpng is absent or its encoder failed.
struct Picture {
    std::vector<uint32_t> pixels; // top row first
    std::vector<uint8_t> fd, fe, png;
};

// Reads exactly 800 * 600 * 3 raw RGB bytes from the convert pipe; any failure to start it or a
// short read returns an empty vector, which photograph() takes as the cue to use procedural()
// instead.
std::vector<uint32_t> photographFromImageMagick() {
    const char* command = "convert wizard: -resize 800x600! -depth 8 rgb:- 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    if (!pipe || fread(rgb.data(), 1, rgb.size(), pipe.get()) != rgb.size()) return {};
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0xFF000000u | rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
    return out;
}

// Smooth shading with fine grain, standing in for a photograph.
std::vector<uint32_t> procedural() {
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Linear congruential step seeded with 1, so the grain and hence the files and timings
            // are the same on every run.
            noise = noise * 1664525u + 1013904223u;
            // The top three bits give 0..7, so grain ranges over -4..3.
            int grain = static_cast<int>(noise >> 29) - 4;
            double s = std::sin(x * 0.013) * std::cos(y * 0.021);
            // Adds the grain and clamps to 0..255 before truncating, e.g. 128 + 100 * 1.0 + 3 =
            // 231.
            auto ch = [&](double v) {
                return static_cast<uint32_t>(std::clamp(v + grain, 0.0, 255.0));
            };
            out[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | ch(128 + 100 * s) << 16 |
                                                       ch(96 + x * 0.15 + 40 * s) << 8 |
                                                       ch(200 - y * 0.25);
        }
    }
    return out;
}

std::vector<uint32_t> drawing() {
    std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight, 0xFFF0ECDCu);
    const uint32_t colours[] = {0xFFC81E28, 0xFF1E5AC8, 0xFFFAC800, 0xFF148C3C, 0xFF5A2878};
    for (int n = 0; n < 40; ++n) {
        // Centres step 97 and 61 pixels and wrap, radii run 20..109; e.g. n = 10 gives x0 = 170,
        // y0 = 10, r = 60.
        int x0 = (n * 97) % kWidth, y0 = (n * 61) % kHeight, r = 20 + (n * 13) % 90;
        for (int y = std::max(0, y0 - r); y < std::min(kHeight, y0 + r); ++y)
            for (int x = std::max(0, x0 - r); x < std::min(kWidth, x0 + r); ++x)
                if (n % 2 || (x - x0) * (x - x0) + (y - y0) * (y - y0) < r * r)
                    out[static_cast<size_t>(y) * kWidth + x] = colours[n % 5];
    }
    return out;
}

#if ZELK_HAVE_PNG
std::vector<uint8_t> encodePng(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error jumps back here; the write struct is freed and an empty vector returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The write callback appends each block libpng produces to out through the io pointer, so the
    // whole file ends up in memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * kWidth + x];
            // The alpha byte is dropped because the PNG is written as 8-bit RGB.
            row[x * 3] = static_cast<uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Decodes into 0xAARRGGBB (blue byte first in memory), as the frames hold pixels.
bool decodePng(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels) {
    // Keeps the read offset into file between callback calls.
    struct Reader {
        const std::vector<uint8_t>* file;
        size_t at;
    } reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        // A read past the end raises a libpng error, which jumps to the setjmp above and makes the
        // call return false.
        if (r->at + n > r->file->size()) png_error(p, "short");
        std::memcpy(data, r->file->data() + r->at, n);
        r->at += n;
    });
    png_read_info(png, info);
    // These transforms must be set before png_read_update_info so the updated info gives 4 bytes
    // per pixel (blue, green, red, then 0xFF filler), which is what lets each row pointer below
    // address exactly width uint32_t values.
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // The caller's vector is resized in place, so repeated decodes of the same size reuse its
    // storage.
    pixels.resize(static_cast<size_t>(width) * height);
    // Row pointers aim straight into pixels, so png_read_image writes the picture in place, top
    // row first.
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
#endif

Picture makePicture(std::vector<uint32_t> pixels) {
    Picture p;
    p.pixels = std::move(pixels);
    p.fd = zelk::picture::encodeFd(p.pixels.data(), kWidth, kHeight, false);
    p.fe = zelk::picture::encodeFe(p.pixels.data(), kWidth, kHeight, false);
#if ZELK_HAVE_PNG
    p.png = encodePng(p.pixels);
#endif
    return p;
}

const Picture& photograph() {
    // Built on the first call only and shared by every benchmark after that, so encoding time
    // never falls inside a timed loop.
    static const Picture p = [] {
        std::vector<uint32_t> pixels = photographFromImageMagick();
        return makePicture(pixels.empty() ? procedural() : std::move(pixels));
    }();
    return p;
}

const Picture& flatDrawing() {
    static const Picture p = makePicture(drawing());
    return p;
}

void setCounters(benchmark::State& state, const std::vector<uint8_t>& file) {
    // Each iteration counts 800 * 600 * 4 = 1,920,000 bytes of decoded pixels, whatever the file
    // size.
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

// The stream decoder alone, into a buffer reused between runs.
template <bool (*Decode)(int32_t, int32_t, int32_t, const uint8_t*, size_t, uint32_t*)>
void decodeStream(benchmark::State& state, const Picture& p, const std::vector<uint8_t>& file) {
    // Allocated once outside the loop, so the timing covers only the decoder.
    std::vector<uint32_t> buffer(static_cast<size_t>(kWidth) * kHeight + 16);
    for (auto _ : state) {
        // The stream decoder is handed the bytes after the picture header, and the length shrinks
        // by the same amount.
        bool ok = Decode(kWidth, kHeight, 24, file.data() + zelk::picture::kPictureHeaderSize,
                         file.size() - zelk::picture::kPictureHeaderSize, buffer.data());
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Bottom-up rows of colours with alpha byte 0 must match the top-down picture.
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        // Checks the last decode after timing: output rows run bottom-up, so source index 0 (top
        // row) lands in row 599 and the last source row in row 0.
        size_t row = static_cast<size_t>(kHeight - 1) - i / kWidth;
        // Alpha is masked off the source because the decoded pixels carry alpha byte 0.
        if (buffer[row * kWidth + i % kWidth] != (p.pixels[i] & 0x00FFFFFFu)) {
            state.SkipWithError("the decoded picture differs from the original");
            break;
        }
    }
    setCounters(state, file);
}

// Whole files to top-down pixels, allocation included.
void decodeFile(benchmark::State& state, const std::vector<uint8_t>& file) {
    for (auto _ : state) {
        // A fresh DecodedPicture each iteration puts its allocation inside the timing, unlike
        // decodeStream.
        zelk::picture::DecodedPicture d;
        benchmark::DoNotOptimize(zelk::picture::decodeCompressedPicture(file.data(), file.size(), d));
        benchmark::DoNotOptimize(d.pixels.data());
    }
    setCounters(state, file);
}

void BM_FdStream_Photo(benchmark::State& s) {
    decodeStream<zelk::picture::decodePictureFd>(s, photograph(), photograph().fd);
}
void BM_FeStream_Photo(benchmark::State& s) {
    decodeStream<zelk::picture::decodePictureFe>(s, photograph(), photograph().fe);
}
void BM_FdFile_Photo(benchmark::State& s) {
    decodeFile(s, photograph().fd);
}
void BM_FeFile_Photo(benchmark::State& s) {
    decodeFile(s, photograph().fe);
}
void BM_FdStream_Drawing(benchmark::State& s) {
    decodeStream<zelk::picture::decodePictureFd>(s, flatDrawing(), flatDrawing().fd);
}
void BM_FeStream_Drawing(benchmark::State& s) {
    decodeStream<zelk::picture::decodePictureFe>(s, flatDrawing(), flatDrawing().fe);
}
// Registration order sets run order: photograph benchmarks, then the libpng photograph, then the
// drawing ones.
BENCHMARK(BM_FdStream_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeStream_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FdFile_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeFile_Photo)->Unit(benchmark::kMillisecond);

#if ZELK_HAVE_PNG
void decodePngBench(benchmark::State& state, const std::vector<uint8_t>& file) {
    std::vector<uint32_t> pixels;
    for (auto _ : state) {
        // The same pixels vector is reused each iteration, so after the first decode libpng writes
        // into storage that is already allocated.
        benchmark::DoNotOptimize(decodePng(file, pixels));
        benchmark::DoNotOptimize(pixels.data());
    }
    setCounters(state, file);
}
void BM_LibpngReference_Photo(benchmark::State& s) {
    decodePngBench(s, photograph().png);
}
void BM_LibpngReference_Drawing(benchmark::State& s) {
    decodePngBench(s, flatDrawing().png);
}
BENCHMARK(BM_LibpngReference_Photo)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_FdStream_Drawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeStream_Drawing)->Unit(benchmark::kMillisecond);
#if ZELK_HAVE_PNG
BENCHMARK(BM_LibpngReference_Drawing)->Unit(benchmark::kMillisecond);
#endif

} // namespace
