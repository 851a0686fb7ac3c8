#!/bin/sh
# Installs the dependencies, builds zelk and plays the demo game: in a window when
# there is a display, otherwise headless for five seconds of game time with a
# screenshot of the last picture.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ninja -C build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/src/app/zelk build/demo/game
fi
shot="$(pwd)/build/demo-screenshot.png"
./build/src/app/zelk --headless --clock=virtual --run-ms=5000 --screenshot="$shot" build/demo/game
echo "no display: the demo ran headless; its last picture is $shot"
