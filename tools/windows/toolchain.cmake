# Cross-building for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix): the
# -posix compilers, as the -win32 ones have no std::thread or std::mutex. tools/windows.sh hands
# this file to CMake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PORUMINA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PORUMINA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PORUMINA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PORUMINA_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PORUMINA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
