#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzzers and the benchmarks need,
# skipping those already present. One package a line, so additions merge cleanly.
set -euo pipefail
packages=(
    cmake
    ninja-build
    g++
    clang
    libclang-rt-14-dev
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    qt6-base-dev
    qt6-svg-dev
    zlib1g-dev
    fonts-dejavu-core
    python3-numpy
    python3-matplotlib
    xvfb
    xauth
    x11-apps
    xdotool
    openbox
    imagemagick
    util-linux
    libsuitesparse-dev
    gnucap
    poppler-utils
    libedit-dev
    desktop-file-utils
    groff-base
    man-db
    bash
    python3
    dpkg-dev
    lintian
    python3-dev
    pybind11-dev
    python3-pytest
    libxml2-utils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
