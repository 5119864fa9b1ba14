# What `cmake --install` puts under the prefix: the game, its assets (without the generator's
# review sheets), the desktop entry, the icons, the AppStream metainfo, the man page, the
# commented defaults file (in the system's configuration folder, xdg/garagepals/) and the
# licence. The game finds its assets relative to itself (../share/garagepals/assets from bin/),
# so the installed tree can be moved as a whole.
#
# The desktop entry and the AppStream file are translated with the catalogues in po/ (msgfmt
# --desktop and --xml, the languages of po/LINGUAS); without gettext's msgfmt they stay English.
set(GP_APP_ID org.garagepals.GaragePals)
set(GP_PROJECT_URL "" CACHE STRING
  "The project's web address: the AppStream file's home page, its bug tracker (/issues) and its screenshots (/docs/NAME.png); empty: the file names no address")
set(GP_RELEASE_DATE 2026-12-24)  # of this version; fixed, so that every build gives the same file

install(TARGETS garagepals RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(GP_BUILD_ASSETS)
  # The review sheets (_review/) and the generator's stamp start with "_" and "."; the icons go to
  # the icon theme, not among the assets.
  install(DIRECTORY ${GP_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/garagepals/assets
    PATTERN "_*" EXCLUDE PATTERN ".*" EXCLUDE PATTERN "icons" EXCLUDE)
  # The icons tools/assetgen draws: icons/hicolor/<S>x<S>/apps/garagepals.png (16 to 512) and
  # icons/hicolor/scalable/apps/garagepals.svg; the desktop entry names them "garagepals".
  install(DIRECTORY ${GP_ASSET_DIR}/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor OPTIONAL
    FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
endif()

# The English templates of the two translated files: the AppStream file without its addresses
# (and so without screenshots) when no project address is set.
set(gp_packaging ${CMAKE_BINARY_DIR}/packaging)
include(${CMAKE_CURRENT_LIST_DIR}/metainfo-template.cmake)
gp_metainfo_template("${GP_PROJECT_URL}" ${gp_packaging}/${GP_APP_ID}.metainfo.template)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/garagepals.metainfo.xml.in)
configure_file(${CMAKE_CURRENT_LIST_DIR}/garagepals.desktop.in ${gp_packaging}/${GP_APP_ID}.desktop.template COPYONLY)

set(gp_desktop ${gp_packaging}/${GP_APP_ID}.desktop)
set(gp_metainfo_file ${gp_packaging}/${GP_APP_ID}.metainfo.xml)
find_program(GP_MSGFMT msgfmt)
if(GP_MSGFMT)
  file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS gp_languages REGEX "^[^#]")
  set(gp_catalogues ${PROJECT_SOURCE_DIR}/po/LINGUAS)
  foreach(lang ${gp_languages})
    list(APPEND gp_catalogues ${PROJECT_SOURCE_DIR}/po/${lang}.po)
  endforeach()
  # msgfmt finds the rules for what of the AppStream file is translated through GETTEXTDATADIRS.
  add_custom_command(OUTPUT ${gp_desktop}
    COMMAND ${GP_MSGFMT} --desktop --template=${gp_desktop}.template -d ${PROJECT_SOURCE_DIR}/po -o ${gp_desktop}
    DEPENDS ${gp_desktop}.template ${gp_catalogues} VERBATIM)
  add_custom_command(OUTPUT ${gp_metainfo_file}
    COMMAND ${CMAKE_COMMAND} -E env GETTEXTDATADIRS=${PROJECT_SOURCE_DIR}/po
      ${GP_MSGFMT} --xml --template=${gp_packaging}/${GP_APP_ID}.metainfo.template -d ${PROJECT_SOURCE_DIR}/po
      -o ${gp_metainfo_file}
    DEPENDS ${gp_packaging}/${GP_APP_ID}.metainfo.template ${gp_catalogues}
      ${PROJECT_SOURCE_DIR}/po/its/garagepals-metainfo.its ${PROJECT_SOURCE_DIR}/po/its/garagepals-metainfo.loc VERBATIM)
else()
  message(WARNING "gettext's msgfmt is not installed: the desktop entry and the AppStream file stay English")
  add_custom_command(OUTPUT ${gp_desktop} COMMAND ${CMAKE_COMMAND} -E copy ${gp_desktop}.template ${gp_desktop}
    DEPENDS ${gp_desktop}.template VERBATIM)
  add_custom_command(OUTPUT ${gp_metainfo_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${gp_packaging}/${GP_APP_ID}.metainfo.template ${gp_metainfo_file}
    DEPENDS ${gp_packaging}/${GP_APP_ID}.metainfo.template VERBATIM)
endif()
add_custom_target(gp_desktop_files ALL DEPENDS ${gp_desktop} ${gp_metainfo_file})
add_dependencies(garagepals gp_desktop_files)  # a build of the game alone can be installed

configure_file(${CMAKE_CURRENT_LIST_DIR}/garagepals.6.in ${gp_packaging}/garagepals.6 @ONLY)
install(FILES ${gp_desktop} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${gp_metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${gp_packaging}/garagepals.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The system-wide defaults file, every setting commented out (the Debian package's conffile).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/garagepals.conf DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/xdg/garagepals)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/garagepals)
