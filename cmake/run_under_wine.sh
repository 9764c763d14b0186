#!/bin/bash
# Runs a Windows program of the cross-compiled build under Wine:
#   run_under_wine.sh PREFIX PROGRAM [ARGUMENT...]
# PREFIX is the build's own Wine prefix; the first call makes it (wineboot),
# under a lock so that tests started in parallel make it only once. Wine's
# debug channels stay silent, and Mono and Gecko are never installed into
# the prefix (they would be downloaded).
set -eu
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix.ready" ]; then
      wineboot --init >"$prefix.log" 2>&1
      wineserver --wait
      touch "$prefix.ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
