#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the Windows zip: the two programs, a plain-text README and the
licence, both with CRLF line ends, all in one folder.
Usage: check-windows-zip.py ZIP"""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as z:
    names = sorted(z.namelist())
    print("\n".join(f"{i.file_size:>10}  {i.filename}" for i in z.infolist()))
    folders = {n.split("/", 1)[0] for n in names}
    files = sorted(n.split("/", 1)[1] for n in names)
    if len(folders) != 1 or files != ["LICENSE.txt", "README.txt", "rawhist.exe", "rawstretch.exe"]:
        sys.exit(f"{sys.argv[1]}: unexpected contents {names}")
    folder = folders.pop()
    for text in ("README.txt", "LICENSE.txt"):
        data = z.read(f"{folder}/{text}")
        if data.count(b"\n") == 0 or data.count(b"\n") != data.count(b"\r\n"):
            sys.exit(f"{text}: not CRLF line ends throughout")
    if b"Permission is hereby granted" not in z.read(f"{folder}/LICENSE.txt"):
        sys.exit("LICENSE.txt: not the MIT licence")
print("zip holds rawstretch.exe, rawhist.exe, README.txt and LICENSE.txt (CRLF)")
