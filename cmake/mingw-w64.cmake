# The Windows build from Debian: MinGW-w64's 64-bit compilers (the posix
# threads variant, for std::thread), the libraries that
# scripts/windows-deps.sh builds into build-windows/deps/, and wine to run
# what is built (the tests' listing and the tests themselves, through ctest).
#   cmake -S . -B build-windows/cmake --toolchain cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

get_filename_component(QUORVEL_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps" ABSOLUTE)
set(QUORVEL_WINDOWS_DEPS "${QUORVEL_WINDOWS_DEPS}" CACHE PATH "The libraries built for Windows (scripts/windows-deps.sh)")
set(CMAKE_FIND_ROOT_PATH ${QUORVEL_WINDOWS_DEPS} /usr/${mingw})
set(CMAKE_PREFIX_PATH ${QUORVEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program stands alone: the C and C++ runtimes, SDL2, libpng and zlib
# inside, so that it needs only what Windows itself has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the programs, quietly, in a prefix of the build's own unless
# WINEPREFIX names one (scripts/wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
