#!/bin/sh
# Installs everything zelk needs to build, test and run on Debian 12 (run as root).
set -eu
export DEBIAN_FRONTEND=noninteractive
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh: run as root (apt-get)" >&2
    exit 1
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build pkg-config git ca-certificates \
    clang libclang-rt-14-dev \
    libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev python3-dev \
    libpng-dev libpixman-1-dev imagemagick \
    libsdl2-dev xvfb xauth libgl1-mesa-dri xdotool \
    libfreetype-dev libfontconfig-dev libharfbuzz-dev fontconfig \
    fonts-ipafont fonts-ipaexfont python3-fonttools \
    libogg-dev libvorbis-dev libflac-dev libsamplerate0-dev \
    libfluidsynth-dev timgm6mb-soundfont \
    librsvg2-bin lintian appstream desktop-file-utils shared-mime-info \
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg \
    libcdio-dev libiso9660-dev libcdio-paranoia-dev genisoimage \
    >/dev/null
