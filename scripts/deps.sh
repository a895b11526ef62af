#!/usr/bin/env bash
# Installs, with apt-get, whatever this machine lacks for the named groups:
#   build  compiler, CMake, GoogleTest (always needed)
#   fuzz   clang and its libFuzzer runtime
#   bench  hyperfine, jq, Google Benchmark, the peer compressors, GNU time
#   windows  the MinGW-w64 cross compiler, and Wine to run its programs
#   s390x  the IBM Z cross compiler and C library, and qemu-user to run them
# The cross groups build GoogleTest for their target from the sources that
# libgtest-dev ships.
# Nothing is installed when everything is there already.
set -euo pipefail

missing=()
want_cmd() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
want_file() { compgen -G "$1" >/dev/null || missing+=("$2"); }

for group in build "$@"; do
  case "$group" in
    build)
      want_cmd cmake cmake
      want_cmd g++ g++
      want_cmd make make
      want_file /usr/include/gtest/gtest.h libgtest-dev
      want_cmd groff groff-base  # the manual pages are checked with it
      want_cmd pkg-config pkgconf  # the examples build against the installed library with it
      ;;
    fuzz)
      want_cmd clang++ clang
      want_file '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' libclang-rt-dev
      ;;
    bench)
      want_cmd hyperfine hyperfine
      want_cmd jq jq
      want_file /usr/include/benchmark/benchmark.h libbenchmark-dev
      want_cmd gzip gzip
      want_cmd bzip2 bzip2
      want_cmd xz xz-utils
      want_cmd zstd zstd
      want_cmd lz4 lz4
      want_file /usr/bin/time time
      ;;
    windows)
      want_cmd x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
      want_file /usr/lib/wine/wine64 wine64
      want_cmd flock util-linux  # the Wine prefix is set up once, under a lock
      want_file /usr/src/googletest/googletest/CMakeLists.txt googletest
      ;;
    s390x)
      want_cmd s390x-linux-gnu-g++ g++-s390x-linux-gnu
      want_file /usr/s390x-linux-gnu/lib/libc.so.6 libc6-s390x-cross
      want_cmd qemu-s390x qemu-user
      want_file /usr/src/googletest/googletest/CMakeLists.txt googletest
      ;;
    *) echo "deps.sh: unknown group $group" >&2; exit 2 ;;
  esac
done

if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
