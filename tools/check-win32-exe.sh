#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a Windows executable is a 32-bit (i386) console program that
# needs no DLLs beyond those every Windows system has, and that it carries
# its application manifest with long paths turned on.
set -euo pipefail
exe=$1
objdump=i686-w64-mingw32-objdump
headers=$($objdump -f "$exe")
grep -q 'file format pei-i386' <<<"$headers" || { echo "$exe: not a 32-bit Windows executable"; exit 1; }
dlls=$($objdump -p "$exe" | awk '/DLL Name:/ {print $3}' | sort -u)
echo "$exe: PE32 i386, imports: $(echo $dlls)"
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll|msvcrt.dll|advapi32.dll|user32.dll) ;;
    *) echo "$exe: needs $dll, which is not part of Windows"; exit 1 ;;
  esac
done
# Windows reads the manifest from resource type 24 (RT_MANIFEST), ID 1.
manifest_id=$($objdump -p "$exe" | awk '
  /Entry: ID: 0x000018,/ { in_manifest = 1; next }
  in_manifest && /Entry: ID:/ { print $4; exit }')
[ "$manifest_id" = "0x000001," ] || { echo "$exe: no application manifest (resource 24, ID 1)"; exit 1; }
grep -aq 'longPathAware[^<]*>true<' "$exe" || { echo "$exe: the manifest does not turn on longPathAware"; exit 1; }
echo "$exe: application manifest with longPathAware"
