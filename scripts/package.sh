#!/usr/bin/env bash
# Builds the release programs and library, installs them into a scratch
# prefix, makes the Debian package with CPack, and checks that both hold the
# three programs, their manual pages, and the library's files.
# `scripts/package.sh windows` makes the Windows zip instead, from a
# MinGW-w64 cross build, and checks that it holds the three programs and
# their documents and that the programs need no DLL of their own.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = windows ]; then
  scripts/deps.sh windows
  build=build/package-windows
  cmake --preset windows -B "$build" -DQUARN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j2
  rm -rf "$build/zip"
  cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$build/zip" >/dev/null
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  top=quarn-$version-win64
  zip=$build/zip/$top.zip
  [ -f "$zip" ] || { echo "package: no $zip made"; exit 1; }
  status=0
  contents=$(cmake -E tar tf "$zip")
  for f in quarn.exe quarnbin.exe quarnhost.exe README.md \
           doc/format.md doc/quarn.txt doc/quarnbin.txt doc/quarnhost.txt; do
    grep -qxF "$top/$f" <<<"$contents" || { echo "package: $f missing"; status=1; }
  done
  # Linked statically: only Windows' own DLLs may be imported.
  for p in quarn quarnbin quarnhost; do
    foreign=$(x86_64-w64-mingw32-objdump -p "$build/frontend/$p.exe" |
              sed -n 's/^\s*DLL Name: //p' |
              grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-.*|advapi32|shell32|user32|ws2_32)\.dll$' || true)
    [ -z "$foreign" ] || { echo "package: $p.exe needs $foreign"; status=1; }
  done
  echo "package: $zip"
  [ "$status" -eq 0 ] && echo "package: the three programs and their documents are in"
  exit "$status"
fi

scripts/deps.sh
# The release configuration in a folder of its own, without the tests: only
# what is shipped is built.
build=build/package
cmake --preset release -B "$build" -DQUARN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
programs=(quarn quarnbin quarnhost)

# cmake --install, to a prefix of the user's choice.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for p in "${programs[@]}"; do
  for f in "bin/$p" "share/man/man1/$p.1"; do
    [ -f "$work/prefix/$f" ] || { echo "install: $f missing"; status=1; }
  done
  "$work/prefix/bin/$p" --version >/dev/null || { echo "install: bin/$p does not run"; status=1; }
done
# Where the toolchain links static PIEs, the programs must need no shared
# library: that is what keeps their start-up memory below a C tool's.
if grep -q '^QUARN_HAVE_STATIC_PIE:INTERNAL=1' "$build/CMakeCache.txt"; then
  for p in "${programs[@]}"; do
    if readelf -d "$work/prefix/bin/$p" | grep -q NEEDED; then
      echo "install: bin/$p needs shared libraries:"
      readelf -d "$work/prefix/bin/$p" | grep NEEDED
      status=1
    fi
  done
fi

library_files=(include/quarn/quarn.h libquarn.a libquarn.so libquarn.so.1 quarn.pc quarnConfig.cmake)
for f in "${library_files[@]}"; do
  [ -n "$(find "$work/prefix" -path "*$f" -print -quit)" ] || { echo "install: $f missing"; status=1; }
done

# The package.
rm -rf "$build/deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build/deb" >/dev/null
debs=("$build"/deb/quarn_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package: no single quarn_*.deb made"; exit 1; }
deb=${debs[0]}
dpkg-deb -c "$deb" >"$work/listing"
awk '{print $6}' "$work/listing" >"$work/contents"
for p in "${programs[@]}"; do
  for f in "./usr/bin/$p" "./usr/share/man/man1/$p.1"; do
    grep -qxF "$f" "$work/contents" || { echo "package: $f missing"; status=1; }
  done
done
for f in "${library_files[@]}"; do
  grep -q "$f\$" "$work/contents" || { echo "package: $f missing"; status=1; }
done
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Architecture Section Maintainer Depends | sed 's/^/  /'
[ "$status" -eq 0 ] && echo "package: the three programs, their manual pages and the library are in"
exit "$status"
