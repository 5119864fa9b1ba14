# What `cmake --install` puts under the prefix: the game, its assets (without the generator's
# review sheets), the desktop entry, the icons, the AppStream metainfo, the man page, the
# example defaults file and the licence. The game finds its assets relative to itself
# (../share/garagepals/assets from bin/), so the installed tree can be moved as a whole.
set(GP_APP_ID org.garagepals.GaragePals)
set(GP_HOMEPAGE "https://garagepals.example.org" CACHE STRING "The home page named by the AppStream file; its screenshots are under docs/ there")
set(GP_RELEASE_DATE 2026-12-24)  # of this version; fixed, so that every build gives the same file

install(TARGETS garagepals RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(GP_BUILD_ASSETS)
  # The review sheets (_review/) and the generator's stamp start with "_" and "."; the icons go to
  # the icon theme, not among the assets.
  install(DIRECTORY ${GP_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/garagepals/assets
    PATTERN "_*" EXCLUDE PATTERN ".*" EXCLUDE PATTERN "icons" EXCLUDE)
  # The icons tools/assetgen draws: icons/hicolor/<S>x<S>/apps/garagepals.png (48 to 512) and
  # icons/hicolor/scalable/apps/garagepals.svg; the desktop entry names them "garagepals".
  install(DIRECTORY ${GP_ASSET_DIR}/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor OPTIONAL
    FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/garagepals.desktop.in ${CMAKE_BINARY_DIR}/packaging/${GP_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/garagepals.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/${GP_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/garagepals.6.in ${CMAKE_BINARY_DIR}/packaging/garagepals.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${GP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/packaging/garagepals.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# A commented example of the system-wide defaults file (/etc/xdg/garagepals/garagepals.conf).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/garagepals.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/garagepals/examples)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/garagepals)
