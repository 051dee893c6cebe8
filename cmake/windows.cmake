# The libraries of the Windows build, as scripts/windows-deps.sh builds them
# into build-windows/deps/ (QUORVEL_WINDOWS_DEPS, set by
# cmake/mingw-w64.cmake): static, linked into every program. They take the
# names that pkg-config gives the native build's, so that every target links
# them alike.
set(deps ${QUORVEL_WINDOWS_DEPS})
foreach(lib SDL2 png z)
  if(NOT EXISTS ${deps}/lib/lib${lib}.a)
    message(FATAL_ERROR "${deps}/lib/lib${lib}.a is missing: run scripts/windows-deps.sh")
  endif()
endforeach()
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_include_directories(PkgConfig::PNG INTERFACE ${deps}/include)
target_link_libraries(PkgConfig::PNG INTERFACE ${deps}/lib/libpng.a ${deps}/lib/libz.a)
# SDL2 without its SDL_main: the programs keep their own main and stay
# console programs, so that their output and status reach whoever ran them.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${deps}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${deps}/lib/libSDL2.a
  user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32)

