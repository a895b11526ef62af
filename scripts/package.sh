#!/usr/bin/env bash
# Builds the release programs and library, installs them into a scratch
# prefix, makes the Debian package with CPack, and checks that both hold the
# three programs, their manual pages, and the library's files.
set -euo pipefail
cd "$(dirname "$0")/.."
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
