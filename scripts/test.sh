#!/bin/sh
# Installs the dependencies, builds everything with warnings as errors, runs every test
# (unit, end-to-end, the pixel operations' scalar, SSE2 and fastest forms), the tests
# again under the sanitizers, and a short run of each fuzz target.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
# zelk installs into /usr/games, where the Debian package keeps it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_WERROR=ON -DZELK_GAME_BINDIR=games
ninja -C build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# The same tests with the SIMD forms of the pixel operations turned off, and held to SSE2.
ZELK_NO_SIMD=1 ctest --test-dir build --output-on-failure -j"$jobs" -R '^(gfx|picture|sprite|raster)\.'
ZELK_SIMD=sse2 ctest --test-dir build --output-on-failure -j"$jobs" -R '^(gfx|picture|sprite|raster)\.'
# The Debian package of that build: lintian, installed, its zelk on its demo.
./scripts/check-package.sh build

# Fuzz targets and the tests, built with clang and the address and undefined-behaviour
# sanitizers: the tests run once more there (scripts/sanitizer-tests.sh lists what it
# leaves out and why), then each fuzz target for 30 s (deep runs happen outside CI:
# scripts/fuzz-deep.sh).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELK_FUZZ=ON -DZELK_TESTS=ON -DZELK_BENCH=OFF -DZELK_WERROR=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
ninja -C build-fuzz -j"$jobs"
./scripts/sanitizer-tests.sh address build-fuzz
FUZZ_SECONDS=30 ./scripts/run-fuzzers.sh build-fuzz/fuzz
# The tests of the threaded parts (sound streaming, movie decoding, windowed sound) under
# ThreadSanitizer, in a tree of their own.
./scripts/sanitizer-tests.sh thread build-tsan
# Two minutes of game time of the demo and of the soak game: on the plain build, no
# growth of the resident size after the first minute; on the sanitizer build, no leak
# (LeakSanitizer at the end) and no error of the sanitizers (its allocator holds on to
# freed memory, so its size is not compared).
./scripts/soak.sh 0.0334 build
ZELK_SOAK_SLACK_KIB=100000000 ./scripts/soak.sh 0.0334 build-fuzz /tmp/zelk-soak-sanitizers
echo "all tests passed"
