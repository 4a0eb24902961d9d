# The part of the mingw-w64 cross-builds both architectures share; the including toolchain file
# sets GLAVEN_MINGW_ARCH first.
# The posix thread model, because GoogleTest needs std::mutex, which gcc 12's win32 model lacks.
# Its thread library imports GetTickCount64, which XP's kernel32 does not have: every program
# defines that import itself (platform/win32/win32_api_xp_tick_count.cc).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${GLAVEN_MINGW_ARCH})
set(GLAVEN_MINGW_TRIPLE ${GLAVEN_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${GLAVEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLAVEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GLAVEN_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${GLAVEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The runtime is linked in, so that the programs run from any folder of any machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
