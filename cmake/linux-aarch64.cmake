# SPDX-License-Identifier: MIT
# 64-bit ARM Linux (aarch64), cross-compiled, linked statically and run under
# qemu-aarch64-static. The compiler is clang for the aarch64-linux-gnu target
# with Debian's arm64 cross libraries (libstdc++-12-dev-arm64-cross and
# binutils-aarch64-linux-gnu): Debian's g++-aarch64-linux-gnu cannot be
# installed beside g++-multilib, which the 32-bit Linux build needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
# Libraries of the arm64 architecture (zlib1g-dev:arm64), not the host's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
