#!/usr/bin/env bash
# Runs Folianto on a copy of the example compendium and opens its pages in
# headless Chromium.   run.sh FOLIANTO EXAMPLE_ROOT WORK_DIR
set -euo pipefail
folianto=$1
example=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)

command -v node >/dev/null || { echo "node is missing (Debian: nodejs npm)"; exit 1; }
# The browser tests run in parallel and share node_modules: one installs it
# while the others wait for that lock.
(
  flock 9
  if [ ! -d "$here/node_modules/playwright-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  fi
) 9>"$here/node_modules.lock"
rm -rf "$work"
mkdir -p "$work"
cp -R "$example" "$work/compendium"
SOURCE_DATE_EPOCH=0 "$folianto" -C "$work/compendium" --color=never >"$work/console.txt"
cd "$here"
FOLIANTO_HTML_DIR="$work/compendium/html" FOLIANTO_SCREENSHOT="$work/class-page.png" \
  node --test browse.test.mjs
echo "screenshots: $work/class-page.png (a class page), $work/class-page-alpha.png (the alphabetical index)"
