#!/usr/bin/env bash
# Checks that Windows programs are linked statically: every DLL that they
# import is one of Windows' own (no libstdc++, libgcc or winpthread DLL
# beside them).
#   own_dlls_only.sh OBJDUMP PROGRAM...
set -euo pipefail
objdump=$1
shift
# What every Windows has, in the letter case the linker writes.
own='^(ADVAPI32|KERNEL32|msvcrt|SHELL32|USER32|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$dlls" ] || { echo "$program: no imports found"; status=1; }
  while read -r dll; do
    [ -z "$dll" ] || grep -qE "$own" <<<"$dll" ||
      { echo "$program imports $dll, which Windows does not have"; status=1; }
  done <<<"$dlls"
done
exit $status
