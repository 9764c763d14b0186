#!/usr/bin/env bash
# Renders the man page with every groff warning on (any warning fails),
# installs the build into a fresh prefix and runs the installed program on a
# copy of the example compendium.
#   install.sh SOURCE_DIR BUILD_DIR WORK_DIR
# Exit status 77 (a skipped test) when groff is missing.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$3

command -v groff >/dev/null || { echo "groff is missing (Debian: groff-base)"; exit 77; }
rm -rf "$work"
mkdir -p "$work"

warnings=$(groff -man -Tutf8 -ww -z "$source_dir/doc/folianto.1" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about doc/folianto.1:"
  echo "$warnings"
  exit 1
fi

cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log"
for installed in bin/folianto share/man/man1/folianto.1; do
  [ -f "$work/prefix/$installed" ] || { echo "not installed: $installed"; cat "$work/install.log"; exit 1; }
done
# The installed page is the one that renders.
cmp "$source_dir/doc/folianto.1" "$work/prefix/share/man/man1/folianto.1"

cp -R "$source_dir/examples/compendium" "$work/compendium"
status=0
"$work/prefix/bin/folianto" -C "$work/compendium" --color=never >"$work/console.txt" 2>&1 || status=$?
if [ $status != 0 ]; then
  cat "$work/console.txt"
  echo "the installed program ended with status $status"
  exit 1
fi
for output in B-60.tex B-29.tex html/Mindex2.htm; do
  [ -s "$work/compendium/$output" ] || { echo "no $output"; exit 1; }
done

# The page's example of --sort, run as it shows it on a copy with the spell
# line it adds behind line 227: that line is out of place for --check, and
# the sort prints every line as the page has it and leaves the index source
# in order.
page=$(groff -man -Tutf8 -P-c -P-b -P-u "$source_dir/doc/folianto.1" 2>/dev/null | sed 's/^ *//')
added=$(grep -m1 '^[1-9] [MNP][^ ]* Nebelschleier@' <<<"$page" || true)
[ -n "$added" ] || { echo "the page's --sort example shows no spell line that it adds"; exit 1; }
example=$work/sort-example
cp -R "$source_dir/examples/compendium" "$example"
sed -i "227a\\ $added\r" "$example/input/b-29.zvk"
status=0
"$work/prefix/bin/folianto" --check -C "$example" >"$work/sort-example.txt" 2>&1 || status=$?
if [ $status != 3 ] || ! grep -q "^$example/input/b-29.zvk:228: Fehler: Sortierung: .Nebelschleier" "$work/sort-example.txt"; then
  echo "the page's new spell is not out of place (--check status $status):"
  cat "$work/sort-example.txt"
  exit 1
fi
page_lines=$(grep -E '^/tmp/compendium/input/b-29.zvk:|^[0-9]+ Zeilen? verschoben' <<<"$page")
run_lines=$("$work/prefix/bin/folianto" --sort -C "$example" 2>&1 | sed "s|^$example/|/tmp/compendium/|")
if [ "$page_lines" != "$run_lines" ]; then
  echo "the page's --sort example is not what the program prints:"
  diff <(echo "$page_lines") <(echo "$run_lines")
  exit 1
fi
if ! "$work/prefix/bin/folianto" --check -C "$example" >"$work/sort-example.txt" 2>&1 ||
    grep -q 'Sortierung' "$work/sort-example.txt"; then
  echo "the sorted example is not in order:"
  cat "$work/sort-example.txt"
  exit 1
fi
echo "man page renders without warning; installed program ran the example and the page's sort example"
