# Installation in the usual places under the prefix, and the Debian package
# (`cpack -G DEB` in the build directory, or `cmake --build . --target package`):
#   bin/                    quorvel, quorvel-replay, and the launcher zindrako
#   share/zindrako/         the font pair
#   share/applications/     the desktop entry
#   share/icons/hicolor/    the icon, 16 to 256 pixels and scalable
#   share/man/man6/         the manual page
# The launcher runs the game in ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako,
# where the high scores live; nothing is installed there.
include(GNUInstallDirs)

add_subdirectory(${CMAKE_SOURCE_DIR}/tools/mkicon ${CMAKE_BINARY_DIR}/tools/mkicon)

set(ZINDRAKO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ZINDRAKO_STAGE_DIR ${CMAKE_BINARY_DIR}/packaging)

if(TARGET quorvel)
  install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS quorvel-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUORVEL_BIN_DIR}/QUORFONT.BMP ${QUORVEL_BIN_DIR}/QUORFONT.BMX
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zindrako)

# The launcher is scripts/launch.sh, the script that play.sh runs. It finds
# the font pair relative to its own directory, so the installed copy names
# the way from the bin directory to the font directory chosen here.
file(RELATIVE_PATH ZINDRAKO_FONTS_FROM_BIN
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/zindrako)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/launch.sh)
file(READ ${CMAKE_SOURCE_DIR}/scripts/launch.sh ZINDRAKO_LAUNCHER)
set(ZINDRAKO_FONTS_DEFAULT [=[fonts=${ZINDRAKO_FONTS:-$here/../share/zindrako}]=])
string(FIND "${ZINDRAKO_LAUNCHER}" "${ZINDRAKO_FONTS_DEFAULT}" ZINDRAKO_AT)
if(ZINDRAKO_AT LESS 0)
  message(FATAL_ERROR "scripts/launch.sh no longer holds the line ${ZINDRAKO_FONTS_DEFAULT}")
endif()
string(REPLACE "${ZINDRAKO_FONTS_DEFAULT}"
       "fonts=\${ZINDRAKO_FONTS:-$here/${ZINDRAKO_FONTS_FROM_BIN}}"
       ZINDRAKO_LAUNCHER "${ZINDRAKO_LAUNCHER}")
set(ZINDRAKO_LAUNCHER_BEFORE "")
if(EXISTS ${ZINDRAKO_STAGE_DIR}/zindrako)
  file(READ ${ZINDRAKO_STAGE_DIR}/zindrako ZINDRAKO_LAUNCHER_BEFORE)
endif()
if(NOT ZINDRAKO_LAUNCHER_BEFORE STREQUAL ZINDRAKO_LAUNCHER)
  file(WRITE ${ZINDRAKO_STAGE_DIR}/zindrako "${ZINDRAKO_LAUNCHER}")
endif()
install(PROGRAMS ${ZINDRAKO_STAGE_DIR}/zindrako DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${ZINDRAKO_PACKAGING_DIR}/zindrako.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${ZINDRAKO_PACKAGING_DIR}/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The manual page, with the version filled in, compressed as Debian wants it.
configure_file(${ZINDRAKO_PACKAGING_DIR}/zindrako.6 ${ZINDRAKO_STAGE_DIR}/man/zindrako.6 @ONLY)
add_custom_command(
  OUTPUT ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz
  COMMAND gzip -9 -n -c ${ZINDRAKO_STAGE_DIR}/man/zindrako.6 > ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz
  DEPENDS ${ZINDRAKO_STAGE_DIR}/man/zindrako.6
  COMMENT "Compressing the manual page")
add_custom_target(manpage ALL DEPENDS ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz)
# The one page tells of all three programs.
file(CREATE_LINK zindrako.6.gz ${ZINDRAKO_STAGE_DIR}/quorvel.6.gz SYMBOLIC)
file(CREATE_LINK zindrako.6.gz ${ZINDRAKO_STAGE_DIR}/quorvel-replay.6.gz SYMBOLIC)
install(FILES ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz ${ZINDRAKO_STAGE_DIR}/quorvel.6.gz
        ${ZINDRAKO_STAGE_DIR}/quorvel-replay.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zindrako)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZINDRAKO developers")
set(CPACK_PACKAGE_CONTACT "ZINDRAKO developers <zindrako@localhost>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timed mental-arithmetic game")
# Lines of the long description as dpkg shows them, within 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Pick a game from the menu and answer each problem as fast as you can:"
  "a right answer is worth up to 1030 points, falling steeply with every"
  "tick you take. Six games: easy, a bit hard and very hard levels of 16"
  "problems, an unlimited game that ends on the third wrong answer, an"
  "unlimited equations game, and 16 problems in hexadecimal. The 200 best"
  "scores of each game are kept with the player's name and the date."
  "The game runs in a 320x200 window of 256 colours and is played with the"
  "keyboard only.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(ZINDRAKO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZINDRAKO_DPKG_SHLIBDEPS)
  # Depends on exactly the libraries the programs link, at the versions
  # they need.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libpng16-16, libsdl2-2.0-0")
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
