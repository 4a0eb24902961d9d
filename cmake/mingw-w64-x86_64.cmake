# Cross-builds the Windows programs with mingw-w64.
set(GLAVEN_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
