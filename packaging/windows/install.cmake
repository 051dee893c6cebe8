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

# The icon of the desktop entry in zindrako.exe and quorvel.exe.
enable_language(RC)
set(ZINDRAKO_ICO ${CMAKE_BINARY_DIR}/packaging/zindrako.ico)
set(ZINDRAKO_ICON_PNGS "")
foreach(n 16 32 48 256)
  list(APPEND ZINDRAKO_ICON_PNGS ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/${n}x${n}/apps/zindrako.png)
endforeach()
add_custom_command(OUTPUT ${ZINDRAKO_ICO}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/icon.sh ${ZINDRAKO_ICO} ${ZINDRAKO_ICON_PNGS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/icon.sh ${ZINDRAKO_ICON_PNGS} VERBATIM)
add_custom_target(windowsicon DEPENDS ${ZINDRAKO_ICO})
configure_file(${CMAKE_CURRENT_LIST_DIR}/zindrako.rc.in ${CMAKE_BINARY_DIR}/packaging/zindrako.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/zindrako.rc PROPERTIES OBJECT_DEPENDS ${ZINDRAKO_ICO})
foreach(p zindrako quorvel)
  if(TARGET ${p})
    target_sources(${p} PRIVATE ${CMAKE_BINARY_DIR}/packaging/zindrako.rc)
    add_dependencies(${p} windowsicon)
  endif()
endforeach()
