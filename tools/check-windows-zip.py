#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the Windows zip: the two programs and a plain-text README with CRLF
line ends, all in one folder. Usage: check-windows-zip.py ZIP"""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as z:
    names = sorted(z.namelist())
    print("\n".join(f"{i.file_size:>10}  {i.filename}" for i in z.infolist()))
    folders = {n.split("/", 1)[0] for n in names}
    files = sorted(n.split("/", 1)[1] for n in names)
    if len(folders) != 1 or files != ["README.txt", "rawhist.exe", "rawstretch.exe"]:
        sys.exit(f"{sys.argv[1]}: unexpected contents {names}")
    readme = z.read(f"{folders.pop()}/README.txt")
    if readme.count(b"\n") == 0 or readme.count(b"\n") != readme.count(b"\r\n"):
        sys.exit("README.txt: not CRLF line ends throughout")
print("zip holds rawstretch.exe, rawhist.exe and README.txt (CRLF)")
