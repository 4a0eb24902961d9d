# Cross-builds the 32-bit Windows programs, the shipping form for XP (Wine here runs 64-bit only).
set(GLAVEN_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
