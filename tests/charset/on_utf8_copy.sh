#!/usr/bin/env bash
# Runs a test script of the example compendium on a copy of it converted to
# UTF-8, as a user converts a compendium: every input file and the LaTeX
# files beside them with iconv, the stand-in LaTeX header switched to UTF-8
# input and the charset of the HTML templates' meta lines to UTF-8.
#   on_utf8_copy.sh SCRIPT FOLIANTO EXAMPLE_ROOT WORK_DIR
set -euo pipefail
script=$1
folianto=$2
example=$3
work=$4

command -v iconv >/dev/null || { echo "iconv is missing (Debian: libc-bin)"; exit 1; }
copy=$work-utf8-source
rm -rf "$copy"
mkdir -p "$copy"
cp -R "$example/." "$copy"
find "$copy" -type f \( -path "$copy/input/*" -o -name '*.tex' \) -print0 |
  while IFS= read -r -d '' file; do
    iconv -f ISO-8859-1 -t UTF-8 "$file" >"$file.utf8"
    mv "$file.utf8" "$file"
  done
sed -i 's/\\usepackage\[latin1\]{inputenc}/\\usepackage[utf8]{inputenc}/' "$copy/ORB-Header.tex"
grep -q '\\usepackage\[utf8\]{inputenc}' "$copy/ORB-Header.tex" ||
  { echo "ORB-Header.tex: no latin1 inputenc line to switch"; exit 1; }
for template in header.zvk Mindex2.zvk Pindex2.zvk Aindex2.zvk; do
  sed -i 's/charset=iso-8859-1/charset=utf-8/I' "$copy/input/$template"
  grep -q 'charset=utf-8' "$copy/input/$template" ||
    { echo "$template: no charset to switch"; exit 1; }
done
bash "$script" "$folianto" "$copy" "$work"
