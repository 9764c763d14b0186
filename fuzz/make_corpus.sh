#!/usr/bin/env bash
# Builds the seed corpora of the fuzz targets from the example compendium:
#   OUT/run/   whole compendia for fuzz_run (the files joined by "=====" lines
#              in the order fuzz_run splits them): the example itself, the
#              example with a short index source, and one with three lines
#              of every file; the first two converted to UTF-8;
#   OUT/text/  one seed per line of the example's input files for fuzz_text,
#              each behind the fourteen bytes of the example's case table,
#              and the index source's lines in UTF-8 behind a UTF-8 table.
# Usage: fuzz/make_corpus.sh OUT
set -euo pipefail
export LC_ALL=C

out=${1:?usage: make_corpus.sh OUT}
input="$(cd "$(dirname "$0")/.." && pwd)/examples/compendium/input"
files=(b-29.zvk germcase.zvk classnam.zvk a-00.aux bea02.rx bea03.rx
       header.zvk footer.zvk Mindex2.zvk Pindex2.zvk)

rm -rf "$out/run" "$out/text"
mkdir -p "$out/run" "$out/text"

# joined NAME LINES_OF_INDEX LINES_OF_OTHERS: one fuzz_run seed; 0 takes a
# file whole.
joined() {
  local name=$1 index_lines=$2 other_lines=$3 first=1 file lines
  for file in "${files[@]}"; do
    [ "$first" = 1 ] || printf '\n=====\n'
    first=0
    lines=$other_lines
    [ "$file" = b-29.zvk ] && lines=$index_lines
    if [ "$lines" = 0 ]; then
      cat "$input/$file"
    else
      head -n "$lines" "$input/$file"
    fi
  done >"$out/run/$name"
}
joined example 0 0
joined short-index 60 0
joined three-lines 3 3
# The same in UTF-8: its case file makes the run read every file as UTF-8.
for name in example short-index; do
  iconv -f ISO-8859-1 -t UTF-8 "$out/run/$name" >"$out/run/$name-utf8"
done

# The case table as fuzz_text reads it: seven from- and seven to-characters.
{
  IFS= read -r from
  IFS= read -r to
} <"$input/germcase.zvk"
table="${from:0:7}${to:0:7}"

for file in "${files[@]}"; do
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    sum=$(printf '%s%s' "$table" "$line" | md5sum | cut -c1-16)
    printf '%s%s' "$table" "$line" >"$out/text/$sum"
  done <"$input/$file"
done

# The lines of the index source in UTF-8, behind a table of UTF-8 data: its
# seven from-bytes are ä ö ü (two bytes each) and "s".
utf8_table=$'\xC3\xA4\xC3\xB6\xC3\xBCs'"${to:0:7}"
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%$'\r'}
  sum=$(printf '%s%s' "$utf8_table" "$line" | md5sum | cut -c1-16)
  printf '%s%s' "$utf8_table" "$line" >"$out/text/u$sum"
done < <(iconv -f ISO-8859-1 -t UTF-8 "$input/b-29.zvk")
