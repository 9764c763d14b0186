#!/usr/bin/env bash
# The pre-commit hook (tools/pre-commit) in a real git repository that holds
# a copy of the example compendium below "Mein Buch/", with a-00.aux ignored
# by git as LaTeX's files usually are: it checks what is staged, not the
# working tree, both ways (and the working file under git commit -a); its
# report names the files as the repository has them; it names folianto
# --sort for order faults only; and the entry of .pre-commit-hooks.yaml runs
# it as the pre-commit framework does. Then a linked worktree, last a
# compendium at the repository's top.
#   pre_commit.sh SOURCE_DIR FOLIANTO
# Exit status 77 (a skipped test) when git is missing.
set -euo pipefail
source_dir=$1
export FOLIANTO=$2

command -v git >/dev/null || { echo "git is missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the user's or the system's git configuration.
export HOME=$work GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=Lektor GIT_AUTHOR_EMAIL=lektor@example.org
export GIT_COMMITTER_NAME=Lektor GIT_COMMITTER_EMAIL=lektor@example.org

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# expect_in TEXT STRING WHAT / expect_not_in: a fixed string in the output;
# expect_line TEXT START WHAT: a line of the output that begins with START.
expect_in() { grep -qF -- "$2" <<<"$1" || fail "$3: no \"$2\" in: $1"; }
expect_not_in() { ! grep -qF -- "$2" <<<"$1" || fail "$3: \"$2\" in: $1"; }
expect_line() {
  awk -v start="$2" 'index($0, start) == 1 { found = 1 } END { exit !found }' <<<"$1" ||
    fail "$3: no line beginning \"$2\" in: $1"
}

# new_repo DIR SUBFOLDER: a repository with the example at DIR/SUBFOLDER,
# the hook installed, everything committed through the hook.
new_repo() {
  local repo=$1 sub=$2
  git init -q "$repo"
  mkdir -p "$repo/$sub"
  cp -R "$source_dir/examples/compendium/." "$repo/$sub/"
  printf '*.aux\n/temp/\n/html/\n' >"$repo/$sub/.gitignore"
  # temp/ and html/ stand in the working tree, but git does not keep them:
  # the hook makes them.
  cp "$source_dir/tools/pre-commit" "$repo/.git/hooks/pre-commit"
  chmod +x "$repo/.git/hooks/pre-commit"
  [ "$sub" = . ] || git -C "$repo" config folianto.compendium "$sub"
  git -C "$repo" add -A
}

clean=$source_dir/examples/compendium/input/b-29.zvk
# One order fault (line 124) and two page faults (lines 270, 271).
order_faults=$source_dir/tests/example/faults-input/b-29.zvk
# Page faults alone: the priest pages of lines 270 and 271 set to 150.
page_faults=$work/page_faults.zvk
sed '270s/@[0-9]*/@150/;271s/@[0-9]*/@150/' "$clean" >"$page_faults"
cmp -s "$page_faults" "$clean" &&
  fail "the page fault fixture changed nothing"

repo=$work/repo
new_repo "$repo" "Mein Buch"
cd "$repo"
[ -z "$(git ls-files "Mein Buch/input/a-00.aux")" ] || fail "a-00.aux should be untracked"
[ -f "Mein Buch/input/a-00.aux" ] || fail "a-00.aux should be in the working tree"

# A clean compendium commits (a-00.aux comes from the working tree), its
# one warning shown (the example's class XZ lacks a name).
if ! out=$(git commit -q -m "Kompendium" 2>&1); then
  fail "the clean compendium was refused: $out"
fi
expect_line "$out" "Mein Buch/input/bea02.rx:27: Warnung: Klassencode XZ " "warning of a clean commit"
head=$(git rev-parse HEAD)

# Staged faulty, working file clean: refused, with the paths of the
# repository and the hint to sort.
cp "$order_faults" "Mein Buch/input/b-29.zvk"
git add "Mein Buch/input/b-29.zvk"
cp "$clean" "Mein Buch/input/b-29.zvk"
[ "$(git diff --name-only)" = "Mein Buch/input/b-29.zvk" ] || fail "the working file should differ from the staged one"
(cd "Mein Buch" && "$FOLIANTO" --check >/dev/null) || fail "the working file should check clean"
if out=$(git commit -q -m "falsch sortiert" 2>&1); then
  fail "a staged order fault was committed"
fi
[ "$(git rev-parse HEAD)" = "$head" ] || fail "HEAD moved"
expect_line "$out" "Mein Buch/input/b-29.zvk:124: Fehler: Sortierung: " "order fault"
expect_line "$out" "Mein Buch/input/b-29.zvk:270: Fehler: Seitenzahlfehler: " "page fault"
expect_in "$out" "\"folianto --sort -C 'Mein Buch'\"" "sort hint"
expect_in "$out" "\"git add 'Mein Buch/input/b-29.zvk'\"" "sort hint"
expect_not_in "$out" "$work" "the temporary folder"

# The entry of .pre-commit-hooks.yaml, run as the framework runs it: from
# the repository's top, with the folder as its argument.
entry=$(sed -n 's/^ *entry: *//p' "$source_dir/.pre-commit-hooks.yaml")
git config --unset folianto.compendium
if out=$("$source_dir/$entry" "Mein Buch" 2>&1); then
  fail "the framework's entry let a staged order fault pass"
fi
expect_line "$out" "Mein Buch/input/b-29.zvk:124: Fehler: Sortierung: " "framework entry"
git config folianto.compendium "Mein Buch"

# Page faults alone: refused, without the hint to sort.
cp "$page_faults" "Mein Buch/input/b-29.zvk"
git add "Mein Buch/input/b-29.zvk"
if out=$(git commit -q -m "Seiten" 2>&1); then
  fail "staged page faults were committed"
fi
expect_line "$out" "Mein Buch/input/b-29.zvk:270: Fehler: Seitenzahlfehler: " "page faults"
expect_not_in "$out" "folianto --sort" "page faults"

# Staged clean (with a new comment line), working file faulty: committed,
# the clean bytes in the commit, the working file as it was.
cp "$clean" "$work/commented.zvk"
printf '; neu\r\n' >>"$work/commented.zvk"
cp "$work/commented.zvk" "Mein Buch/input/b-29.zvk"
git add "Mein Buch/input/b-29.zvk"
cp "$order_faults" "Mein Buch/input/b-29.zvk"
if ! out=$(git commit -q -m "Kommentar" 2>&1); then
  fail "a clean staged file was refused for a fault of the working file: $out"
fi
[ "$(git rev-parse HEAD)" != "$head" ] || fail "nothing was committed"
git show "HEAD:Mein Buch/input/b-29.zvk" | cmp -s - "$work/commented.zvk" || fail "the commit does not hold the staged file"
cmp -s "Mein Buch/input/b-29.zvk" "$order_faults" || fail "the working file changed"

# git commit -a commits the working file: its fault is refused.
if out=$(git commit -q -a -m "alles" 2>&1); then
  fail "commit -a let the working file's order fault pass"
fi
expect_line "$out" "Mein Buch/input/b-29.zvk:124: Fehler: Sortierung: " "commit -a"
git checkout -q -- "Mein Buch/input/b-29.zvk"

# A missing input that is not staged (nor in the working tree) refuses the
# commit: the check of the staged state cannot run.
git rm -q --cached "Mein Buch/input/bea03.rx"
mv "Mein Buch/input/bea03.rx" "$work/bea03.rx"
if out=$(git commit -q -m "ohne bea03.rx" 2>&1); then
  fail "a commit without bea03.rx passed"
fi
expect_in "$out" "Mein Buch/input/bea03.rx" "missing input"
git reset -q
mv "$work/bea03.rx" "Mein Buch/input/bea03.rx"

# A linked worktree (where git gives the hook GIT_DIR): its own staged file
# is checked, with the paths of the repository, while the main worktree's
# index is clean.
git worktree add -q "$work/linked"
cd "$work/linked"
cp "$repo/Mein Buch/input/a-00.aux" "Mein Buch/input/a-00.aux"
cp "$order_faults" "Mein Buch/input/b-29.zvk"
git add "Mein Buch/input/b-29.zvk"
git show "HEAD:Mein Buch/input/b-29.zvk" >"Mein Buch/input/b-29.zvk"
if out=$(git commit -q -m "falsch sortiert" 2>&1); then
  fail "a staged order fault in a linked worktree was committed"
fi
expect_line "$out" "Mein Buch/input/b-29.zvk:124: Fehler: Sortierung: " "linked worktree"
expect_in "$out" "\"folianto --sort -C 'Mein Buch'\"" "sort hint in a linked worktree"
cd "$repo"

# A compendium at the repository's top: the paths without a folder.
top=$work/top
new_repo "$top" .
cd "$top"
git commit -q -m "Kompendium" || fail "the clean compendium at the top was refused"
cp "$order_faults" input/b-29.zvk
git add input/b-29.zvk
if out=$(git commit -q -m "falsch sortiert" 2>&1); then
  fail "a staged order fault at the top was committed"
fi
expect_line "$out" "input/b-29.zvk:124: Fehler: Sortierung: " "order fault at the top"
expect_in "$out" "\"folianto --sort -C .\"" "sort hint at the top"

if [ $failures != 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the hook checks what is staged"
