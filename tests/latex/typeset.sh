#!/usr/bin/env bash
# Typesets the two LaTeX indexes of a run of the example compendium with
# pdflatex, against the stand-in header and footer files that the example
# ships. Any LaTeX error, undefined reference or unbalanced group fails.
# Then the same for a copy whose school and sphere names hold "!", "@", "|"
# and '"', with the book's index run through makeindex: the index must
# show those names as written.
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
status=0

# typeset_doc DOC PASSES: runs pdflatex PASSES times on DOC.tex in the current
# folder, then checks its log; on a failure shows why and sets status.
typeset_doc() {
  local doc=$1 passes=$2 pass
  for pass in $(seq "$passes"); do
    if ! pdflatex -interaction=nonstopmode -halt-on-error "$doc.tex" >"$doc-$pass.out" 2>&1; then
      echo "pdflatex failed on $PWD/$doc.tex (pass $pass):"
      grep -A4 '^!' "$doc.log" | head -30 || tail -30 "$doc.log"
      status=1
      return 1
    fi
  done
  # Problems that pdflatex only warns about.
  if grep -E "undefined references|Reference .* undefined|inside a group at level|Missing character" "$doc.log"; then
    echo "$PWD/$doc.tex: warnings above"
    status=1
  fi
  [ -s "$doc.pdf" ] || { echo "$PWD/$doc.pdf is missing"; status=1; }
}

cp -R "$example" "$work/compendium"
cd "$work/compendium"
SOURCE_DATE_EPOCH=0 "$folianto" --color=never >"$work/console.txt"
for doc in B-60 B-29; do
  # Twice, so that the page references resolve.
  typeset_doc "$doc" 2 && echo "$doc.pdf: $(grep -c . "$doc.tex") lines typeset"
done

# School and sphere names with the index processor's command characters,
# each of them once: "!" splits an entry, "@" separates its sort key, "|"
# calls a command and '"' quotes the next character ("a is the ngerman
# way to write an umlaut, so Ver"anderung typesets as the name would).
names=$work/index-names
cp -R "$example" "$names"
cd "$names"
sed -i -e 's/^ : Her Hervorrufung \*\*\*/ : Her Hervorrufung (Feuer!) ***/' \
  -e 's/^ : Ill Illusion \*\*\*/ : Ill Licht|Schatten ***/' \
  -e 's/^ : Hel Hellsicht \*\*\*/ : Hel Hell@Sicht ***/' \
  -e 's/^ : Vz Verzauberung \*\*\*/ : Vz Ver"anderung ***/' \
  -e 's/^ % Son Sonne \*\*\*/ % Son Sonne!Mond ***/' input/b-29.zvk
special_names=('Hervorrufung (Feuer!)' 'Licht|Schatten' 'Hell@Sicht' 'Ver"anderung' 'Sonne!Mond')
for name in "${special_names[@]}"; do
  grep -qF -- " $name ***" input/b-29.zvk || { echo "the copy's index source lacks the name $name"; status=1; }
done
# The book prints its index behind the footer's last page.
grep -q '\\makeindex' ORB-Header.tex ||
  sed -i 's/^\\begin{document}/\\usepackage{makeidx}\\makeindex\n\\begin{document}/' ORB-Header.tex
sed -i 's/^\\end{document}/\\printindex\n\\end{document}/' ORB-Footer.tex
grep -q '\\printindex' ORB-Footer.tex || { echo "ORB-Footer.tex: no end of document line"; exit 1; }
SOURCE_DATE_EPOCH=0 "$folianto" --color=never >"$names/console.txt"
if typeset_doc B-29 2; then
  if ! makeindex B-29.idx >makeindex.out 2>&1 || ! grep -qE ', 0 rejected\)' B-29.ilg; then
    echo "makeindex failed on $names/B-29.idx:"
    cat B-29.ilg 2>/dev/null || cat makeindex.out
    status=1
  else
    # What the index shows, as makeindex writes it: each name as an entry
    # of its own and under its head word, followed by its pages.
    for name in "${special_names[@]}"; do
      for entry in "\\item $name, " "\\subitem $name, "; do
        grep -qF -- "$entry" B-29.ind || { echo "B-29.ind lacks: $entry"; status=1; }
      done
    done
    typeset_doc B-29 1 && echo "B-29.pdf with the index: names with ! @ | \" as written"
  fi
fi
exit $status
