#!/usr/bin/env bash
# Typesets the two LaTeX indexes of a run of the example compendium with
# pdflatex, against the stand-in header and footer files that the example
# ships. Any LaTeX error, undefined reference or unbalanced group fails.
#   typeset.sh FOLIANTO EXAMPLE_ROOT WORK_DIR
set -euo pipefail
folianto=$1
example=$2
work=$3

source "$(dirname "$0")/../../tools/lib.sh"
missing=$(tex_packages_missing)
[ -z "$missing" ] || { echo "TeX packages are missing (Debian: $missing)"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
cp -R "$example" "$work/compendium"
cd "$work/compendium"
SOURCE_DATE_EPOCH=0 "$folianto" --color=never >"$work/console.txt"

status=0
for doc in B-60 B-29; do
  # Twice, so that the page references resolve.
  for pass in 1 2; do
    if ! pdflatex -interaction=nonstopmode -halt-on-error "$doc.tex" >"$work/$doc-$pass.out" 2>&1; then
      echo "pdflatex failed on $doc.tex (pass $pass):"
      grep -A4 '^!' "$doc.log" | head -30 || tail -30 "$doc.log"
      status=1
      continue 2
    fi
  done
  # Problems that pdflatex only warns about.
  if grep -E "undefined references|Reference .* undefined|inside a group at level|Missing character" "$doc.log"; then
    echo "$doc.tex: warnings above"
    status=1
  fi
  [ -s "$doc.pdf" ] || { echo "$doc.pdf is missing"; status=1; }
  echo "$doc.pdf: $(grep -c . "$doc.tex") lines typeset"
done
exit $status
