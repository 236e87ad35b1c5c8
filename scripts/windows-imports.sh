#!/usr/bin/env bash
# Lists the functions a Windows executable imports, one "DLL function" a line, DLL names in
# capitals, sorted.
set -euo pipefail
x86_64-w64-mingw32-objdump -p "$1" |
  awk '/DLL Name:/ { dll = toupper($3); next }
       dll && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll, $3 }' |
  LC_ALL=C sort -u
