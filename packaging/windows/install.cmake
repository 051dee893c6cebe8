# The Windows layout, one folder that is the zip's and the installer's:
#   zindrako.exe quorvel.exe quorvel-replay.exe quorvel-stats.exe
#   QUORFONT.BMP QUORFONT.BMX lessons/ LICENSE.txt README.txt
# The launcher finds the programs and the font pair beside itself, as in a
# build tree's bin/.
target_compile_definitions(zindrako PRIVATE ZINDRAKO_PROGRAMS_FROM_GAMES="." ZINDRAKO_FONTS_FROM_GAMES=".")
set(ZINDRAKO_WINDOWS_PROGRAMS zindrako quorvel-replay quorvel-stats)
if(TARGET quorvel)
  list(APPEND ZINDRAKO_WINDOWS_PROGRAMS quorvel)
endif()
install(TARGETS ${ZINDRAKO_WINDOWS_PROGRAMS} RUNTIME DESTINATION .)
install(FILES ${QUORVEL_BIN_DIR}/QUORFONT.BMP ${QUORVEL_BIN_DIR}/QUORFONT.BMX DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/lessons DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION .)
