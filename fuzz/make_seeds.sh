#!/usr/bin/env bash
# Makes the seed corpus of the two fuzz targets with the built programs:
#   fuzz/make_seeds.sh BUILD_DIR [CORPUS_DIR [OUT_DIR]]
# BUILD_DIR holds frontend/quarn, frontend/quarnbin and frontend/quarnhost;
# CORPUS_DIR is the test corpus (default: ../shared/corpus beside the
# checkout); OUT_DIR receives fuzz_restore/ and fuzz_roundtrip/ (default:
# fuzz/corpus). Every seed starts with the target's choice byte (see the
# targets) and is small, so that the checked-in corpus stays a few hundred
# KiB. Without the test corpus only the hand-made seeds are written.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
corpus="${2:-$here/../../shared/corpus}"
out="${3:-$here/corpus}"
restore_dir="$out/fuzz_restore"
roundtrip_dir="$out/fuzz_roundtrip"
mkdir -p "$restore_dir" "$roundtrip_dir"

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

# seed DIR NAME CHOICE: the choice byte (two hex digits), then standard input.
seed() {
  { printf "\\x$3"; cat; } >"$1/$2"
}
# hex HEX...: the bytes written as hexadecimal pairs.
hex() {
  local b
  for b in "$@"; do printf "\\x$b"; done
}
# compress PROGRAM: standard input to a stream on standard output.
compress() {
  cat >"$work/in"
  "$build/frontend/$1" e "$work/in" "$work/out" >/dev/null
  cat "$work/out"
}

# The short streams every edition must restore, in both types, with the
# fourth argument varied: one byte, two bytes, fifteen spaces (one match
# into the preset window), ABABABABABAB (an overlapping match), and the
# abracadabra text; then that last one cut short, a header cut short, an
# empty header, and a file that is no stream at all.
short_streams=(
  "one_byte:00 00 00 01 27"
  "two_bytes:00 00 00 02 27 28"
  "spaces:00 00 00 0F F2 07 00"
  "abab:00 00 00 0C 27 28 ED 00 80"
  "abracadabra:00 00 00 17 47 48 58 F2 49 EE 95 CE 06 49 05 80"
)
for entry in "${short_streams[@]}"; do
  name="${entry%%:*}"
  read -r -a bytes <<<"${entry#*:}"
  hex 1F "${bytes[@]}" | seed "$restore_dir" "pc_$name" 00
  hex 1E "${bytes[@]}" | seed "$restore_dir" "host_$name" 03
done
hex 1F 00 00 00 17 47 48 58 | seed "$restore_dir" cut_abracadabra 50
hex 1F 00 00 | seed "$restore_dir" cut_header 00
hex 1E 00 00 00 00 | seed "$restore_dir" empty_text 50
printf 'not a stream' | seed "$restore_dir" not_a_stream 00
# Short PC text for 80-byte records, its last line closed or not.
printf 'AB\r\nC\r\n' | compress quarn | seed "$restore_dir" pc_records_closed 50
printf 'AB\r\nC' | compress quarn | seed "$restore_dir" pc_records_open 50

# The same texts for the round trip, with both type bytes.
printf 'A' | seed "$roundtrip_dir" one_byte 00
printf '               ' | seed "$roundtrip_dir" spaces 01
printf 'ABABABABABAB' | seed "$roundtrip_dir" abab 40
printf 'abracadabra abracadabra' | seed "$roundtrip_dir" abracadabra 81
: | seed "$roundtrip_dir" empty 00

if [ ! -d "$corpus" ]; then
  echo "make_seeds.sh: no test corpus at $corpus; only the hand-made seeds are written" >&2
  exit 0
fi

# prefix FILE BYTES: the first BYTES of a corpus file.
prefix() { head -c "$2" "$corpus/$1"; }
# PC text with DOS line ends, which the host edition turns into records.
dos_text() { prefix "$1" "$2" | sed 's/$/\r/'; }

# Streams of each edition from prefixes of text, binary and image files.
# Choice bytes: 00 none, 4F line 79, 50 record 80, 85 about 65536, C3 4000,
# F0 the top of 32 bits.
dos_text calgary/paper1 3000 | compress quarn | seed "$restore_dir" pc_paper1_records80 50
dos_text calgary/progc 2000 | compress quarn | seed "$restore_dir" pc_progc_records100 64
dos_text canterbury/fields.c 2000 | compress quarn | seed "$restore_dir" pc_fields_records_huge F0
dos_text canterbury/grammar.lsp 2500 | compress quarn | seed "$restore_dir" pc_grammar_records_64k 85
prefix canterbury/xargs.1 3000 | compress quarnbin | seed "$restore_dir" host_xargs_lines79 4F
prefix calgary/obj1 2000 | compress quarnbin | seed "$restore_dir" host_obj1_lines_64k 85
prefix canterbury/kennedy.xls 3000 | compress quarnhost | seed "$restore_dir" host_kennedy_lines4000 C3
prefix calgary/pic 6000 | compress quarn | seed "$restore_dir" pc_pic 00
prefix calgary/geo 2000 | compress quarnbin | seed "$restore_dir" host_geo 00
# Bytes after the end of a stream are allowed.
{ prefix calgary/progc 1500 | compress quarnbin; printf 'trailing bytes'; } |
  seed "$restore_dir" host_progc_trailing 00

# Texts for the round trip: plain text, DOS text, code, binaries, an image
# with long runs, and a spreadsheet.
prefix canterbury/alice29.txt 4000 | seed "$roundtrip_dir" alice 00
dos_text calgary/paper2 3000 | seed "$roundtrip_dir" paper2_dos 10
prefix canterbury/cp.html 3000 | seed "$roundtrip_dir" cp_html 21
prefix calgary/obj2 3000 | seed "$roundtrip_dir" obj2 01
prefix canterbury/sum 3000 | seed "$roundtrip_dir" sum 7F
prefix canterbury/ptt5 8000 | seed "$roundtrip_dir" ptt5 FF
prefix canterbury/kennedy.xls 3000 | seed "$roundtrip_dir" kennedy 33
prefix calgary/geo 2000 | seed "$roundtrip_dir" geo 0E
prefix silesia/xml 4000 | seed "$roundtrip_dir" xml 60
