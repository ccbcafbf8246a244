# SPDX-License-Identifier: MIT
# Read by cpack for each generator it runs.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_CUSTOM_INSTALL_VARIABLES "RAWSTRETCH_COMPRESS_DOCS=ON")
endif()
