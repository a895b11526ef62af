#!/usr/bin/env bash
# Builds the three programs (release) and runs them on a sample: compresses
# a text, restores it with another edition and compares.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quarn quarnbin quarnhost
bin=build/release/frontend
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=README.md
"$bin/quarn" e "$sample" "$work/sample.qrn"
"$bin/quarnbin" d "$work/sample.qrn" "$work/sample.out"
cmp "$sample" "$work/sample.out"
echo "sample: $sample restored byte for byte"
