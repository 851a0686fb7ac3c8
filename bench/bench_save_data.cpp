// Save data: encoding and decoding a 64 KiB variable dump, in memory and as whole
// files (temporary file, fsync, rename, folder sync), beside a plain write + fsync of
// the same bytes, and the encoder's 256-pass definition for scale.
#include "files/save_data.h"
#include "files/variable_records.h"
#include "platform/clock.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_ui.h"
#include "resource/atomic_file.h"
#include "vm/interpreter.h"
#include "vm/runtime.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace zelk;
namespace fs = std::filesystem;

// A game's save as fsave writes it: flags, counters and names, 64 KiB in all.
std::vector<uint8_t> variableDump() {
    // A headless runtime exists only to own the variables that saveVariable writes into the
    // stream.
    platform::ManualClock clock{0};
    platform::HeadlessUi ui{nullptr};
    platform::HeadlessInput input;
    platform::HeadlessDisplay display;
    Runtime rt{platform::Platform{&clock, &ui, &input, &display}};
    files::ScriptStream stream;
    // Linear congruential steps from a fixed seed, so every run builds the same bytes.
    uint32_t seed = 1;
    // Variables are appended until the stream holds at least 65536 bytes; registers are reused
    // after 1024 because of reg % 1024.
    for (int reg = 0; stream.length < 65536; ++reg) {
        Variable* v = rt.store.create(rt.globals, reg % 1024);
        rt.store.redimension(*v, 200, 0);
        for (int i = 0; i < 200; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Every tenth slot (i = 9, 19, ...) gets a string. Slots with i % 3 == 0 get 0 or 1,
            // and the rest get seed >> 20 (at most 4095) modulo 5000, so 0 to 4095.
            if (i % 10 == 9) {
                v->slots[i] = makeString(rt, "選択肢" + std::to_string(seed % 1000));
            } else {
                v->slots[i] = makeInt(rt, static_cast<int32_t>(seed >> 20) % (i % 3 == 0 ? 2 : 5000));
            }
        }
        files::saveVariable(stream, *v);
    }
    // Cut to exactly 65536 bytes, which can end part-way through the last variable's record; the
    // encoder sees plain bytes, not whole records.
    return std::vector<uint8_t>(stream.data.begin(), stream.data.begin() + 65536);
}

const std::vector<uint8_t>& dump() {
    // Built on the first call and then shared by every benchmark in this file.
    static const std::vector<uint8_t> bytes = variableDump();
    return bytes;
}

fs::path scratchFolder() {
    static const fs::path folder = [] {
        // mkdtemp rewrites the XXXXXX in place, which is why the buffer must be writable. Without
        // a folder none of the file benchmarks can run, so the process aborts.
        std::string pattern = (fs::temp_directory_path() / "zelk-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

void BM_EncodeSaveData(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(files::encodeSaveData(dump()));
    // Bytes processed counts the 64 KiB of plain data, not the encoded size, so throughput
    // compares directly across the benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump().size()));
}
BENCHMARK(BM_EncodeSaveData);

void BM_DecodeSaveData(benchmark::State& state) {
    // Encoded once before the loop so only decoding is timed; out is reused across iterations.
    const std::vector<uint8_t> encoded = files::encodeSaveData(dump());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        files::decodeSaveData(encoded, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump().size()));
}
BENCHMARK(BM_DecodeSaveData);

void BM_EncodeThenDecodeSaveData(benchmark::State& state) {
    std::vector<uint8_t> out;
    for (auto _ : state) {
        files::decodeSaveData(files::encodeSaveData(dump()), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump().size()));
}
BENCHMARK(BM_EncodeThenDecodeSaveData);

void BM_EncodeSaveDataByDefinition(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(files::encodeSaveDataByDefinition(dump()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump().size()));
}
BENCHMARK(BM_EncodeSaveDataByDefinition);

// writeSaveData's work: encode, then replace the file safely.
void BM_WriteSaveDataFile(benchmark::State& state) {
    // Every iteration writes the same path, so each write replaces the file left by the previous
    // one.
    const fs::path path = scratchFolder() / "save.dat";
    for (auto _ : state) {
        if (!resource::writeFileAtomically(path, files::encodeSaveData(dump()))) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump().size()));
}
// Wall time is reported because fsync and the folder sync wait on the disk, which the process CPU
// time would not include.
BENCHMARK(BM_WriteSaveDataFile)->UseRealTime();

// readSaveData's work: read the whole file, decode it.
void BM_ReadSaveDataFile(benchmark::State& state) {
    const fs::path path = scratchFolder() / "read.dat";
    // The file is written once before the loop, so only reading and decoding are timed.
    resource::writeFileAtomically(path, files::encodeSaveData(dump()));
    std::vector<uint8_t> out;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // lseek to the end yields the file size. pread reads from offset 0, so it does not depend
        // on the file position that lseek moved.
        std::vector<uint8_t> file(static_cast<size_t>(::lseek(fd, 0, SEEK_END)));
        benchmark::DoNotOptimize(::pread(fd, file.data(), file.size(), 0));
        ::close(fd);
        files::decodeSaveData(file, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump().size()));
}
BENCHMARK(BM_ReadSaveDataFile)->UseRealTime();

// The reference: the same 64 KiB written in place with write + fsync.
void BM_PlainWriteFsync(benchmark::State& state) {
    const fs::path path = scratchFolder() / "plain.dat";
    for (auto _ : state) {
        // O_TRUNC rewrites the file in place with no temporary file or rename, giving the cost of
        // the bare write and fsync.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (::write(fd, dump().data(), dump().size()) != static_cast<ssize_t>(dump().size()) || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dump().size()));
}
BENCHMARK(BM_PlainWriteFsync)->UseRealTime();

} // namespace
