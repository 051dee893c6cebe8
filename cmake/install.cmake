# Installation, laid out as Debian's games are, under any prefix:
#   games/                  the launcher zindrako, the one command players run
#   lib/games/zindrako/     the programs it runs: quorvel, quorvel-replay, quorvel-stats, quorvel-serve
#   share/games/zindrako/   the font pair, and example lesson files in lessons/
#   share/applications/     the desktop entry
#   share/metainfo/         the AppStream metainfo
#   share/icons/hicolor/    the icon, 16 to 256 pixels and scalable
#   share/man/man6/         the manual page
# Each of the first three is a cache variable, relative to the prefix (or
# absolute). A further program the launcher runs is installed with
# zindrako_install_program(TARGET), which puts it in the program directory;
# the launcher finds it there.
# The launcher runs the game in ${XDG_DATA_HOME:-$HOME/.local/share}/zindrako,
# where the high scores live; nothing is installed there, and the game
# reads the font pair where it is installed.
# The Debian package is built from debian/ (dpkg-buildpackage), which
# installs this same tree with the prefix /usr.
include(GNUInstallDirs)

set(ZINDRAKO_INSTALL_GAMESDIR games CACHE STRING "Directory of the launcher zindrako")
set(ZINDRAKO_INSTALL_PROGRAMDIR lib/games/zindrako CACHE STRING "Directory of the programs the launcher runs")
set(ZINDRAKO_INSTALL_FONTDIR share/games/zindrako CACHE STRING "Directory of the font pair")

add_subdirectory(${CMAKE_SOURCE_DIR}/tools/mkicon ${CMAKE_BINARY_DIR}/tools/mkicon)

set(ZINDRAKO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ZINDRAKO_STAGE_DIR ${CMAKE_BINARY_DIR}/packaging)

function(zindrako_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${ZINDRAKO_INSTALL_PROGRAMDIR})
endfunction()

if(TARGET quorvel)
  zindrako_install_program(quorvel)
endif()
zindrako_install_program(quorvel-replay)
zindrako_install_program(quorvel-stats)
zindrako_install_program(quorvel-serve)
install(FILES ${QUORVEL_BIN_DIR}/QUORFONT.BMP ${QUORVEL_BIN_DIR}/QUORFONT.BMX
        DESTINATION ${ZINDRAKO_INSTALL_FONTDIR})
# Example lesson files for the drill (zindrako drill --lesson FILE).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/lessons DESTINATION ${ZINDRAKO_INSTALL_FONTDIR})
# The browser build, served by `zindrako serve`, when scripts/web-build.sh
# has made it before the install.
install(DIRECTORY ${QUORVEL_WEB_SITE}/ DESTINATION ${ZINDRAKO_INSTALL_FONTDIR}/site OPTIONAL)

# The launcher zindrako finds the programs and the font pair relative to its
# own directory: it is built with the ways from the launcher's directory to
# the ones chosen here. (In the build tree all lie together in bin/, where it
# finds them beside itself.)
function(zindrako_full_path var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
zindrako_full_path(ZINDRAKO_GAMES_FULL ${ZINDRAKO_INSTALL_GAMESDIR})
zindrako_full_path(ZINDRAKO_PROGRAMS_FULL ${ZINDRAKO_INSTALL_PROGRAMDIR})
zindrako_full_path(ZINDRAKO_FONTS_FULL ${ZINDRAKO_INSTALL_FONTDIR})
file(RELATIVE_PATH ZINDRAKO_PROGRAMS_REL ${ZINDRAKO_GAMES_FULL} ${ZINDRAKO_PROGRAMS_FULL})
file(RELATIVE_PATH ZINDRAKO_FONTS_REL ${ZINDRAKO_GAMES_FULL} ${ZINDRAKO_FONTS_FULL})
target_compile_definitions(zindrako PRIVATE ZINDRAKO_PROGRAMS_FROM_GAMES="${ZINDRAKO_PROGRAMS_REL}"
                                            ZINDRAKO_FONTS_FROM_GAMES="${ZINDRAKO_FONTS_REL}")
install(TARGETS zindrako RUNTIME DESTINATION ${ZINDRAKO_INSTALL_GAMESDIR})

install(FILES ${ZINDRAKO_PACKAGING_DIR}/zindrako.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZINDRAKO_PACKAGING_DIR}/zindrako.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ZINDRAKO_PACKAGING_DIR}/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The manual page, with the version filled in,
# compressed as Debian wants it.
configure_file(${ZINDRAKO_PACKAGING_DIR}/zindrako.6 ${ZINDRAKO_STAGE_DIR}/man/zindrako.6 @ONLY)
add_custom_command(
  OUTPUT ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz
  COMMAND gzip -9 -n -c ${ZINDRAKO_STAGE_DIR}/man/zindrako.6 > ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz
  DEPENDS ${ZINDRAKO_STAGE_DIR}/man/zindrako.6
  COMMENT "Compressing the manual page")
add_custom_target(manpage ALL DEPENDS ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz)
install(FILES ${ZINDRAKO_STAGE_DIR}/zindrako.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
