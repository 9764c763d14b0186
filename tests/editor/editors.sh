#!/usr/bin/env bash
# The README's recipes for editors, tried in the editors themselves: Vim in
# ex mode reads a report into its quickfix list with the README's
# 'errorformat', Emacs in batch mode parses it in compilation mode with the
# README's compilation-error-regexp-alist entry. Each entry must have its
# file and line, "Fehler" must be an error and "Warnung" a warning, and a
# line that is no report line must be no entry. The reports: a written one
# with the awkward cases (a blank in the path, a drive letter, the words of
# a report in the text, a line of a whole file), the real --check report
# of a faulty copy of the example compendium, and that of a copy without
# one of its inputs.
#   editors.sh SOURCE_DIR FOLIANTO vim|emacs
# Exit status 77 (a skipped test) when the editor is missing.
set -euo pipefail
source_dir=$1
folianto=$2
editor=$3

case $editor in
  vim) program=$(command -v vim.nox || command -v vim || true) ;;
  emacs) program=$(command -v emacs || true) ;;
  *) echo "unknown editor $editor"; exit 2 ;;
esac
[ -n "$program" ] || { echo "$editor is missing (Debian: vim-nox, emacs-nox)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work LC_ALL=C.UTF-8

# The recipes, taken from the README: the `:set errorformat=` line of its
# vim block, and its elisp block.
readme=$source_dir/README.md
# shellcheck disable=SC2016 # sed's "$", not the shell's
sed -n '/^```vim$/,/^```$/s/^:\(set errorformat=.*\)/\1/p' "$readme" >"$work/errorformat.vim"
# shellcheck disable=SC2016 # likewise
sed -n '/^```elisp$/,/^```$/{/^```/d;p}' "$readme" >"$work/folianto.el"
[ -s "$work/errorformat.vim" ] || { echo "no ':set errorformat=' line in a vim block of the README"; exit 1; }
[ -s "$work/folianto.el" ] || { echo "no elisp block in the README"; exit 1; }

# The written report, then the real one.
written=$work/written.txt
cat >"$written" <<'EOF'
input/b-29.zvk:124: Fehler: Sortierung: »Blutfluch« gehört vor Zeile 123 (»Dornenwall«)
Mein Kompendium/input/b-29.zvk:318: Warnung: Marke t512 fehlt in a-00.aux (die HTML-Seiten zeigen Seite 0)
input/germcase.zvk:1: Fehler: 3 Zeilen, erwartet ist eine gerade Zahl von mindestens zwei Zeilen
input/b-29.zvk:300: Fehler: Zeilenfehler: kein @:  3 M......-.. Warnung: 91
C:\Buch\input\bea02.rx:7: Warnung: Klassencode XZ fehlt in classnam.zvk (die Seiten zeigen ---)
1 Zeile verschoben.
EOF
root=$work/compendium
cp -R "$source_dir/examples/compendium" "$root"
cp "$source_dir/tests/example/faults-input/b-29.zvk" "$root/input/b-29.zvk"
# A label that the index source names goes missing: a warning.
sed -i '/\\newlabel{ZS012}/d' "$root/input/a-00.aux"
status=0
(cd "$work" && "$folianto" --check -C compendium) >"$work/real.txt" || status=$?
[ $status = 3 ] || { echo "--check of the faulty copy gave status $status"; exit 1; }
if ! grep -q ': Fehler: ' "$work/real.txt" || ! grep -q ': Warnung: ' "$work/real.txt"; then
  echo "the real report lacks a Fehler or a Warnung line:"
  cat "$work/real.txt"
  exit 1
fi
# A missing input is a report line at line 1 as well.
rm "$root/input/header.zvk"
status=0
(cd "$work" && "$folianto" --check -C compendium) >"$work/missing.txt" || status=$?
[ $status = 1 ] || { echo "--check without header.zvk gave status $status"; exit 1; }
if ! grep -q '^compendium/input/header.zvk:1: Fehler: ' "$work/missing.txt"; then
  echo "the report of a missing input is no report line:"
  cat "$work/missing.txt"
  exit 1
fi

# What the editor should make of each line, one line each:
# "1|LINE|E or W|FILE|TEXT" for an entry, "0" for a line that is none.
expected() {
  awk '{
    if (match($0, /^.+:[0-9]+: (Fehler|Warnung): /)) {
      head = substr($0, 1, RLENGTH)
      text = substr($0, RLENGTH + 1)
      kind = head ~ /: Fehler: $/ ? "E" : "W"
      sub(/: (Fehler|Warnung): $/, "", head)
      line = head; sub(/^.*:/, "", line)
      file = head; sub(/:[0-9]+$/, "", file)
      print "1|" line "|" kind "|" file "|" text
    } else {
      print "0"
    }
  }' "$1"
}

# The written report's entries, spelt out, so that the oracle above is
# tried too.
cat >"$work/written.expected" <<'EOF'
1|124|E|input/b-29.zvk|Sortierung: »Blutfluch« gehört vor Zeile 123 (»Dornenwall«)
1|318|W|Mein Kompendium/input/b-29.zvk|Marke t512 fehlt in a-00.aux (die HTML-Seiten zeigen Seite 0)
1|1|E|input/germcase.zvk|3 Zeilen, erwartet ist eine gerade Zahl von mindestens zwei Zeilen
1|300|E|input/b-29.zvk|Zeilenfehler: kein @:  3 M......-.. Warnung: 91
1|7|W|C:\Buch\input\bea02.rx|Klassencode XZ fehlt in classnam.zvk (die Seiten zeigen ---)
0
EOF
diff -u "$work/written.expected" <(expected "$written") || { echo "the oracle misreads the written report"; exit 1; }

# read_report REPORT: what the editor made of it, in the form of expected().
read_report() {
  local report=$1
  if [ "$editor" = vim ]; then
    # Vim keeps no file name for an invalid entry and its text for both.
    cat >"$work/read.vim" <<EOF
set encoding=utf-8
source $work/errorformat.vim
cgetfile $report
call writefile(map(getqflist(), {_, e -> e.valid ? '1|' . e.lnum . '|' . e.type . '|' . bufname(e.bufnr) . '|' . e.text : '0'}), '$work/read.out')
qa!
EOF
    "$program" -Nu NONE -i NONE -es -S "$work/read.vim" </dev/null || true
    cat "$work/read.out"
  else
    # Emacs marks a message on the text of its line; the message text is
    # the line itself, so the text is taken from the line behind the
    # "Fehler: " or "Warnung: " that made it a message.
    cat >"$work/read.el" <<EOF
(load "$work/folianto.el" nil t)
(with-temp-buffer
  (let ((coding-system-for-read 'utf-8))
    (insert-file-contents "$report"))
  (compilation-mode)
  (compilation--ensure-parse (point-max))
  (goto-char (point-min))
  (while (not (eobp))
    (let ((message (get-text-property (point) 'compilation-message))
          (line (buffer-substring-no-properties (line-beginning-position)
                                                (line-end-position))))
      (princ
       (if message
           (let ((loc (compilation--message->loc message)))
             (format "1|%s|%s|%s|%s\n"
                     (compilation--loc->line loc)
                     (if (= (compilation--message->type message) 1) "W" "E")
                     (caar (compilation--loc->file-struct loc))
                     (if (string-match ": \\\\(?:Fehler\\\\|Warnung\\\\): " line)
                         (substring line (match-end 0))
                       "")))
         "0\n")))
    (forward-line 1)))
EOF
    "$program" --batch -Q -l "$work/read.el" 2>"$work/emacs.log" ||
      { cat "$work/emacs.log"; return 1; }
  fi
}

failures=0
for report in "$written" "$work/real.txt" "$work/missing.txt"; do
  if ! diff -u <(expected "$report") <(read_report "$report"); then
    echo "$editor misreads $(basename "$report"):"
    cat "$report"
    failures=$((failures + 1))
  fi
done
[ $failures = 0 ] || exit 1
echo "$editor reads every report"
