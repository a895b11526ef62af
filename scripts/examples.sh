#!/usr/bin/env bash
# Proves that the library embeds: installs it into a scratch prefix, builds
# the examples against the installed copy, once through find_package and
# once through pkg-config (shared and static), and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/examples-lib
cmake --preset release -B "$build" -DQUARN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(find "$prefix" -name 'libquarn.so.1' -printf '%h\n' | head -1)

sample=README.md
echo "examples: find_package(quarn)"
cmake -S examples -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" -j2 >/dev/null
LD_LIBRARY_PATH=$libdir "$work/cmake/restore_from_memory"
LD_LIBRARY_PATH=$libdir "$work/cmake/compress_file" "$sample" "$work/cmake.qrn"
head -c 100 "$work/cmake.qrn" >"$work/cut.qrn"
LD_LIBRARY_PATH=$libdir "$work/cmake/check_streams" "$work/cmake.qrn"
if LD_LIBRARY_PATH=$libdir "$work/cmake/check_streams" "$work/cmake.qrn" "$work/cut.qrn"; then
  echo "examples: check_streams passed a cut stream" >&2
  exit 1
fi

echo "examples: pkg-config quarn"
export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c11 -Wall -Wextra -Werror examples/restore_from_memory.c -o "$work/shared_c" \
  $(pkg-config --cflags --libs quarn)
c++ -std=c++17 -Wall -Wextra -Werror examples/compress_file.cpp -o "$work/shared_cpp" \
  $(pkg-config --cflags --libs quarn)
LD_LIBRARY_PATH=$libdir "$work/shared_c"
LD_LIBRARY_PATH=$libdir "$work/shared_cpp" "$sample" "$work/pkg.qrn"
cc -std=c11 -Wall -Wextra -Werror examples/check_streams.c -o "$work/check_c" \
  $(pkg-config --cflags --libs quarn)
LD_LIBRARY_PATH=$libdir "$work/check_c" "$work/pkg.qrn"
# The static library alone, with what it needs beside it.
cc -std=c11 examples/restore_from_memory.c -o "$work/static_c" \
  $(pkg-config --cflags quarn) "$libdir/libquarn.a" $(pkg-config --libs-only-l --static quarn | sed 's/-lquarn//')
"$work/static_c"
cmp "$work/cmake.qrn" "$work/pkg.qrn"
echo "examples: built against the installed library and run, both ways"
