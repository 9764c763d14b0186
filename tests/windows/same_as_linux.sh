#!/usr/bin/env bash
# Runs the Linux build and the Windows build (under Wine) on the same
# compendia and compares what they give: every file of the root, the exit
# status, and the bytes of standard output and standard error, the paths
# aside (the Windows program is given its root as a drive-letter path and
# prints "\" between folders; both are put into one form before the
# comparison). The compendia: the example, the example with faults in its
# index source, both again in UTF-8, generated ones with umlauts (8-bit and
# UTF-8), one with lines out of place for --check and --sort, reruns over
# the outputs, and roots that end in a file fault or a usage error.
#   same_as_linux.sh LINUX_FOLIANTO LINUX_GENERATOR WINDOWS_FOLIANTO EXAMPLE WORK
# Wine comes from $FOLIANTO_WINE (default: wine); WINEPREFIX, WINEDEBUG and
# WINEDLLOVERRIDES are taken as they are set. Status 0 when all agree.
set -euo pipefail
linux=$1
generator=$2
windows=$3
example=$4
work=$5
wine=${FOLIANTO_WINE:-wine}

command -v iconv >/dev/null || { echo "iconv is missing (Debian: libc-bin)"; exit 1; }
command -v perl >/dev/null || { echo "perl is missing"; exit 1; }
rm -rf "$work"
mkdir -p "$work/source" "$work/linux" "$work/windows"
failures=0

# The Windows form of the Linux path $1, as Wine's drive Z: shows it, in
# the form $ROOT_FORM names: "drive" (Z:\tmp\...), "slashes" (Z:/tmp/...)
# or "long" (\\?\Z:\tmp\...).
windows_path() {
  case ${ROOT_FORM:-drive} in
    slashes) printf 'Z:%s' "$1" ;;
    long) printf '\\\\?\\Z:%s' "${1//\//\\}" ;;
    *) printf 'Z:%s' "${1//\//\\}" ;;
  esac
}
# The same path as the program shows it: with "\" between its folders.
shown_windows_path() { local path; path=$(windows_path "$1"); printf '%s' "${path//\//\\}"; }

# to_utf8 ROOT: every input file and the LaTeX files beside them in UTF-8,
# the HTML templates' charset with them.
to_utf8() {
  find "$1" -type f \( -path "$1/input/*" -o -name '*.tex' \) -print0 |
    while IFS= read -r -d '' file; do
      iconv -f ISO-8859-1 -t UTF-8 "$file" >"$file.utf8"
      mv "$file.utf8" "$file"
    done
  for template in "$1"/input/*.zvk; do
    sed -i 's/charset=iso-8859-1/charset=utf-8/I' "$template"
  done
}

# normalize FILE ROOT_SHOWN: the root as the program showed it becomes
# "ROOT", and the path behind it gets "/" between its folders.
normalize() {
  ROOT_SHOWN=$2 perl -pe '
    BEGIN { $r = $ENV{ROOT_SHOWN} }
    s{\Q$r\E((?:[\\/][\w.\-]+)*)}{ my $p = $1; $p =~ tr|\\|/|; "ROOT$p" }ge;
  ' "$1" >"$1.normal"
}

# run_case NAME SOURCE_ROOT [OPTION...]: copies SOURCE_ROOT for each build
# (once per case: a case run twice in a row is a rerun), runs both, compares.
run_case() {
  local name=$1 source=$2
  shift 2
  local lroot=$work/linux/$name wroot=$work/windows/$name
  if [ ! -e "$lroot" ]; then
    mkdir -p "$lroot" "$wroot"
    cp -R "$source/." "$lroot"
    cp -R "$source/." "$wroot"
  fi
  local lstatus=0 wstatus=0
  SOURCE_DATE_EPOCH=0 "$linux" -C "$lroot" "$@" \
    >"$work/$name.linux.out" 2>"$work/$name.linux.err" || lstatus=$?
  SOURCE_DATE_EPOCH=0 "$wine" "$windows" -C "$(windows_path "$wroot")" "$@" \
    >"$work/$name.windows.out" 2>"$work/$name.windows.err" || wstatus=$?
  local problems=()
  [ "$lstatus" = "$wstatus" ] || problems+=("status: Linux $lstatus, Windows $wstatus")
  for stream in out err; do
    normalize "$work/$name.linux.$stream" "$lroot"
    normalize "$work/$name.windows.$stream" "$(shown_windows_path "$wroot")"
    cmp -s "$work/$name.linux.$stream.normal" "$work/$name.windows.$stream.normal" ||
      problems+=("std$stream differs: $( (diff "$work/$name.linux.$stream.normal" \
                  "$work/$name.windows.$stream.normal" || true) | head -n 5 | tr '\n' ' ')")
  done
  diff -r "$lroot" "$wroot" >"$work/$name.tree" 2>&1 ||
    problems+=("files differ: $(head -n 5 "$work/$name.tree" | tr '\n' ' ')")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "same: $name $* (status $lstatus)"
  else
    failures=$((failures + 1))
    echo "DIFFERENT: $name $*"
    printf '  %s\n' "${problems[@]}"
  fi
}

# The sources of the cases.
cp -R "$example" "$work/source/example"
cp -R "$example" "$work/source/faults"
cp "$(dirname "$0")/../example/faults-input/b-29.zvk" "$work/source/faults/input/b-29.zvk"
cp -R "$work/source/example" "$work/source/example-utf8"
to_utf8 "$work/source/example-utf8"
cp -R "$work/source/faults" "$work/source/faults-utf8"
to_utf8 "$work/source/faults-utf8"
"$generator" --umlauts --alpha-index "$work/source/generated" 3000 >/dev/null
cp -R "$work/source/generated" "$work/source/generated-utf8"
to_utf8 "$work/source/generated-utf8"
"$generator" --umlauts --misplace 25 "$work/source/misplaced" 2000 >/dev/null
cp -R "$work/source/misplaced" "$work/source/misplaced-utf8"
to_utf8 "$work/source/misplaced-utf8"
cp -R "$example" "$work/source/no-case-file"
rm "$work/source/no-case-file/input/germcase.zvk"
cp -R "$example" "$work/source/no-temp"
rm -r "$work/source/no-temp/temp"

for name in example faults example-utf8 faults-utf8 generated generated-utf8; do
  run_case "$name" "$work/source/$name"
  run_case "$name" "$work/source/$name"  # the rerun: nothing changes
done
run_case faults-strict "$work/source/faults" --strict
for name in misplaced misplaced-utf8; do
  run_case "$name" "$work/source/$name" --check
  run_case "$name" "$work/source/$name" --sort
  run_case "$name" "$work/source/$name" --sort  # sorted now
  run_case "$name" "$work/source/$name" --check
  run_case "$name" "$work/source/$name"
done
run_case example-check "$work/source/faults" --check
run_case no-case-file "$work/source/no-case-file"
run_case no-case-file-check "$work/source/no-case-file" --check
run_case no-temp "$work/source/no-temp"
run_case example-version "$work/source/example" --version
run_case example-help "$work/source/example" --help
run_case example-usage "$work/source/example" --colour=never

# The root given with "/" and in the long form.
ROOT_FORM=slashes run_case example-slashes "$work/source/faults"
ROOT_FORM=long run_case example-long-form "$work/source/faults"

# Ctrl+C (SIGINT, which Wine turns into the console's Ctrl+C event) in the
# middle of a run: status 130, "Folianto: abgebrochen", no temporary file
# left, and every output there complete (here: as the Linux run wrote it).
"$generator" "$work/source/large" 200000 >/dev/null
mkdir -p "$work/linux/large" "$work/windows/large"
cp -R "$work/source/large/." "$work/linux/large"
cp -R "$work/source/large/." "$work/windows/large"
SOURCE_DATE_EPOCH=0 "$linux" -C "$work/linux/large" >/dev/null
SOURCE_DATE_EPOCH=0 "$wine" "$windows" -C "$(windows_path "$work/windows/large")" \
  >"$work/large.windows.out" 2>"$work/large.windows.err" &
run=$!
# Interrupted once the run has started writing its work files.
for _ in $(seq 100); do
  [ -n "$(find "$work/windows/large/temp" -type f -print -quit)" ] && break
  sleep 0.1
done
kill -INT "$run"
status=0
wait "$run" || status=$?
problems=()
[ "$status" = 130 ] || problems+=("status $status, not 130")
[ "$(cat "$work/large.windows.err")" = "Folianto: abgebrochen" ] ||
  problems+=("standard error: $(head -c 200 "$work/large.windows.err")")
left=$(find "$work/windows/large" -name '.*.tmp')
[ -z "$left" ] || problems+=("temporaries left: $left")
while IFS= read -r -d '' file; do
  cmp -s "$file" "$work/linux/large/${file#"$work/windows/large/"}" ||
    problems+=("incomplete: $file")
done < <(find "$work/windows/large" -type f -newer "$work/source/large" -print0)
if [ ${#problems[@]} -eq 0 ]; then
  echo "same: Ctrl+C ends the run (status 130)"
else
  failures=$((failures + 1))
  echo "DIFFERENT: Ctrl+C"
  printf '  %s\n' "${problems[@]}"
fi

# Two runs on one root at once: the second prints the wait line and waits
# for the first (the lock of a folder is a named mutex); both complete, and
# the root holds what the Linux run wrote.
mkdir -p "$work/windows/two-runs"
cp -R "$work/source/large/." "$work/windows/two-runs"
two_root=$(windows_path "$work/windows/two-runs")
SOURCE_DATE_EPOCH=0 "$wine" "$windows" -C "$two_root" >"$work/two-runs.first.out" 2>&1 &
first=$!
for _ in $(seq 100); do
  [ -n "$(find "$work/windows/two-runs/temp" -type f -print -quit)" ] && break
  sleep 0.1
done
second_status=0
SOURCE_DATE_EPOCH=0 "$wine" "$windows" -C "$two_root" >"$work/two-runs.second.out" 2>&1 ||
  second_status=$?
first_status=0
wait "$first" || first_status=$?
problems=()
[ "$first_status.$second_status" = 0.0 ] ||
  problems+=("statuses $first_status and $second_status")
wait_line='Warte auf einen anderen Lauf in diesem Verzeichnis...'
grep -qF "$wait_line" "$work/two-runs.second.out" ||
  problems+=("the second run did not wait")
grep -qF "$wait_line" "$work/two-runs.first.out" &&
  problems+=("the first run waited")
diff -r "$work/linux/large" "$work/windows/two-runs" >"$work/two-runs.tree" 2>&1 ||
  problems+=("files differ: $(head -n 3 "$work/two-runs.tree" | tr '\n' ' ')")
if [ ${#problems[@]} -eq 0 ]; then
  echo "same: a second run on the root waits for the first"
else
  failures=$((failures + 1))
  echo "DIFFERENT: two runs at once"
  printf '  %s\n' "${problems[@]}"
fi

# Where the two differ by design: class codes "\xC4\xC4" and "\xE4\xE4"
# (ÄÄ and ää in ISO-8859-1) name two files on Linux and one on Windows,
# which names it in characters and reports the second code as one that
# names the same page.
mkdir -p "$work/linux/umlaut-codes" "$work/windows/umlaut-codes"
cp -R "$example/." "$work/linux/umlaut-codes"
perl -0pi -e 's{^(call t!!"\*)MA( .*?\r\n)}{$&$1\xC4\xC4$2$1\xE4\xE4$2}m' \
  "$work/linux/umlaut-codes/input/bea02.rx"
cp -R "$work/linux/umlaut-codes/." "$work/windows/umlaut-codes"
SOURCE_DATE_EPOCH=0 "$linux" -C "$work/linux/umlaut-codes" >"$work/umlaut-codes.linux.out"
SOURCE_DATE_EPOCH=0 "$wine" "$windows" -C "$(windows_path "$work/windows/umlaut-codes")" \
  >"$work/umlaut-codes.windows.out"
report='Klassencode \xC3\xA4\xC3\xA4 benennt dieselbe Seite wie \xC3\x84\xC3\x84'
problems=()
grep -q "benennt dieselbe Seite" "$work/umlaut-codes.linux.out" &&
  problems+=("Linux reports the codes as one page")
grep -q "$(printf "$report")" "$work/umlaut-codes.windows.out" ||
  problems+=("Windows does not report the second code")
[ -f "$work/linux/umlaut-codes/html/$(printf 'MCLS\xC4\xC4.htm')" ] &&
  [ -f "$work/linux/umlaut-codes/html/$(printf 'MCLS\xE4\xE4.htm')" ] ||
  problems+=("Linux has not both pages under their bytes")
[ -f "$work/windows/umlaut-codes/html/$(printf 'MCLS\xC3\x84\xC3\x84.htm')" ] ||
  problems+=("Windows has no page named MCLS\xC3\x84\xC3\x84.htm (U+00C4 twice)")
if [ ${#problems[@]} -eq 0 ]; then
  echo "as meant: ÄÄ and ää are two pages on Linux, one on Windows"
else
  failures=$((failures + 1))
  echo "DIFFERENT: umlaut class codes"
  printf '  %s\n' "${problems[@]}"
fi

if [ "$failures" -gt 0 ]; then
  echo "Linux and Windows builds differ in $failures case(s)"
  exit 1
fi
echo "Linux and Windows builds agree"
