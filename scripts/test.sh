#!/bin/sh
# Installs the dependencies, builds everything with warnings as errors, runs every test
# (unit, end-to-end, the pixel operations' scalar, SSE2 and fastest forms) and a short
# run of each fuzz target.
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

# Fuzz targets, built with clang and the address and undefined-behaviour sanitizers.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELK_FUZZ=ON -DZELK_TESTS=OFF -DZELK_BENCH=OFF -DZELK_WERROR=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
ninja -C build-fuzz -j"$jobs"
./scripts/run-fuzzers.sh build-fuzz/fuzz
echo "all tests passed"
