#!/usr/bin/env bash
# Makes the release archive of a Windows build with cpack and checks it:
# folianto.exe, the README and the example compendium with its empty temp/
# and html/ are in it, nothing that a run wrote into the checkout's example
# is, and the archive's program runs the archive's example under Wine.
#   release_archive.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

(cd "$build" && cpack -B "$work/package" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  echo "cpack failed"
  exit 1
}
archives=("$work"/package/folianto-*-windows-x86_64.zip)
[ -f "${archives[0]}" ] || { echo "no ZIP in $work/package"; ls -R "$work/package"; exit 1; }
archive=${archives[0]}
top=$(basename "$archive" .zip)
(cd "$work" && cmake -E tar xf "$archive")

missing=0
for entry in folianto.exe README.md examples/compendium/input/b-29.zvk \
    examples/compendium/input/germcase.zvk examples/compendium/ORB-Header.tex \
    examples/compendium/temp examples/compendium/html; do
  [ -e "$work/$top/$entry" ] || { echo "not in the archive: $entry"; missing=1; }
done
for entry in examples/compendium/B-60.tex examples/compendium/B-29.tex \
    examples/compendium/errorlog.zvk examples/compendium/.gitignore; do
  [ ! -e "$work/$top/$entry" ] || { echo "in the archive, but a run's output: $entry"; missing=1; }
done
if find "$work/$top/examples/compendium/temp" "$work/$top/examples/compendium/html" \
    -name '*.zvk' -o -name '*.htm' | grep -q .; then
  echo "outputs of a run in the archive's temp/ or html/"
  missing=1
fi
[ $missing = 0 ] || exit 1

# The program of the archive on the example of the archive.
status=0
"$(dirname "$0")/../../cmake/run_under_wine.sh" "$build/wine-prefix" \
  "$work/$top/folianto.exe" -C "$work/$top/examples/compendium" --color=never \
  >"$work/console.txt" 2>&1 || status=$?
if [ $status != 0 ]; then
  cat "$work/console.txt"
  echo "the archive's program ended with status $status"
  exit 1
fi
for output in B-60.tex B-29.tex html/Mindex2.htm; do
  [ -s "$work/$top/examples/compendium/$output" ] || { echo "no $output"; exit 1; }
done
