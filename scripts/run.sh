#!/bin/sh
# Installs the dependencies, builds zelk and plays the demo game (headless, with a
# screenshot, when there is no display).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build
./build/src/app/zelk --version
sample=$(mktemp -d)
mkdir -p "$sample/obj" "$sample/save"
./build/tools/zelk-tool asm demo/hello.s -o "$sample/obj/autoexec.o"
./build/src/app/zelk --headless --clock=virtual "$sample"
echo "error log of the run: $sample/save/zelk_error.log"
