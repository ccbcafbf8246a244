# SPDX-License-Identifier: MIT
# 32-bit Windows, the tool's home platform. Running the results needs wine's
# 32-bit loader, which needs a kernel that runs 32-bit programs.
set(mingw_arch i686)
set(wine_loader wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
