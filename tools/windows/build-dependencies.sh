#!/usr/bin/env bash
# The libraries that the Windows build links and Debian has no MinGW package of:
# libpng and libjpeg (JUCE's image loaders include their headers) and Google
# Benchmark, each built static with MinGW-w64 from Debian's own source package of
# this release into <folder>/prefix. Each is skipped when it is already there.
# Usage: bash tools/windows/build-dependencies.sh <folder> [jobs]
set -euo pipefail

deps=$(realpath -m "$1")
jobs=${2:-$(nproc)}
prefix=$deps/prefix
sysroot=/usr/x86_64-w64-mingw32
toolchain=$(realpath "$(dirname "$0")/../../cmake/MinGW-w64.cmake")
mkdir -p "$deps/sources" "$prefix"

# apt-get source with Debian's sources of this release, in a private configuration:
# the system's package lists stay untouched.
fetch_source() {
    local apt=$deps/apt
    if [ ! -f "$apt/apt.conf" ]; then
        mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$apt/sources.list.d/debian-src.sources"
        cat > "$apt/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
CONF
        APT_CONFIG=$apt/apt.conf apt-get update -qq
    fi
    (cd "$deps/sources" && APT_CONFIG=$apt/apt.conf apt-get source -qq "$1/bookworm")
}

source_dir() { find "$deps/sources" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1; }

cmake_build() {  # <name> <source> <options...>
    local name=$1 src=$2
    shift 2
    cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$deps/$name.log"
    cmake --build "$deps/build/$name" -j "$jobs" >> "$deps/$name.log"
    cmake --install "$deps/build/$name" >> "$deps/$name.log"
}

if [ ! -f "$prefix/lib/libpng.a" ]; then
    [ -n "$(source_dir libpng1.6)" ] || fetch_source libpng1.6
    cmake_build libpng "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=$sysroot/lib/libz.a -DZLIB_INCLUDE_DIR=$sysroot/include
fi

if [ ! -f "$prefix/lib/libjpeg.a" ]; then
    [ -n "$(source_dir libjpeg-turbo)" ] || fetch_source libjpeg-turbo
    src=$(source_dir libjpeg-turbo)
    cmake_build libjpeg "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    # JUCE's loader includes jpegint.h, and needs the type boolean whatever else
    # was included before.
    cp "$src/jpegint.h" "$prefix/include/"
    sed -i 's/^#ifndef __RPCNDR_H__.*/#if 1 \/* boolean always defined *\//' "$prefix/include/jconfig.h"
fi

if [ ! -f "$prefix/lib/libbenchmark.a" ]; then
    [ -n "$(source_dir benchmark)" ] || fetch_source benchmark
    cmake_build benchmark "$(source_dir benchmark)" -DBENCHMARK_ENABLE_TESTING=OFF \
        -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON \
        -DGIT_VERSION="$(basename "$(source_dir benchmark)" | sed "s/^benchmark-//")"
fi
