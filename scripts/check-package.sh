#!/bin/sh
# Builds the Debian package from a built tree (configured with -DZELK_GAME_BINDIR=games),
# checks it with lintian, installs it, plays the installed demo with the installed zelk
# headless, compares its last picture with the build tree's, and removes the package
# again.  Run as root (apt-get).
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$build/package"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$build"/package/zelk_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Depends Recommends
status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || { echo "lintian found errors"; exit 1; }

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
trap 'apt-get purge -y -qq zelk >/dev/null; rm -rf "$work"' EXIT

/usr/games/zelk --version | tee "$work/version"
# The codec module (FFmpeg, FluidSynth) is found from the installed executable.
grep -q '^libavcodec [0-9]' "$work/version" && grep -q '^FluidSynth [0-9]' "$work/version" ||
    { echo "the installed zelk does not find its codec module"; exit 1; }
run() {
    "$1" --verbose --headless --clock=virtual --run-ms=3000 --screenshot="$2" ${3:+"$3"} 2>"$work/err" ||
        { cat "$work/err"; exit 1; }
}
# Without a folder the installed zelk finds the installed demo.
run /usr/games/zelk "$work/installed.png"
grep -q '^zelk: game folder: /usr/share/zelk/demo (no game folder named' "$work/err" ||
    { echo "the installed zelk did not play the installed demo:"; cat "$work/err"; exit 1; }
run "$build/src/app/zelk" "$work/built.png" "$build/demo/game"
cmp "$work/installed.png" "$work/built.png"
# (Minimal images may keep dpkg from unpacking manual pages at all.)
if [ -x /usr/bin/man ] && [ -e /usr/share/man/man6/zelk.6.gz ]; then
    [ "$(man -w zelk)" = /usr/share/man/man6/zelk.6.gz ] || { echo "man zelk finds no page"; exit 1; }
fi
echo "the package installs and its zelk plays its demo"
