# SPDX-License-Identifier: MIT
# 32-bit Linux (-m32), linked statically and run under qemu-i386-static, so
# that the tests run even where the kernel cannot start 32-bit programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static)
# Libraries of the i386 architecture (zlib1g-dev:i386), not the host's.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
