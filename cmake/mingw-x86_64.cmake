# SPDX-License-Identifier: MIT
# 64-bit Windows: the same Windows code paths as the 32-bit build, runnable
# under the 64-bit wine loader on any x86-64 Linux machine.
set(mingw_arch x86_64)
set(wine_loader /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
