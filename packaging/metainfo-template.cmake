# Writes the English template of the AppStream file (before msgfmt --xml adds the translations):
# garagepals.metainfo.xml.in with the version, the date, the id and the project's address filled
# in, and without any address (the home page, the bug tracker, the screenshots) when there is none.
# Included by install.cmake; also runs on its own, for the translation check:
#   cmake -DGP_PROJECT_URL=URL -DGP_APP_ID=ID -DPROJECT_VERSION=V -DGP_RELEASE_DATE=D -DOUTPUT=FILE
#         -P packaging/metainfo-template.cmake
# The address lands in XML, so it may hold nothing that changes the document.
function(gp_metainfo_template url output)
  string(REGEX REPLACE "/+$" "" url "${url}")
  if(url AND NOT url MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/%+-]*)?$")
    message(FATAL_ERROR "GP_PROJECT_URL=\"${url}\" is not a plain http(s) address")
  endif()
  file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/garagepals.metainfo.xml.in text)
  if(NOT url)
    string(REGEX REPLACE "[ ]*<url [^\n]*\n" "" text "${text}")
    string(REGEX REPLACE "[ ]*<screenshots>.*</screenshots>\n" "" text "${text}")
  endif()
  set(GP_PROJECT_URL "${url}")
  string(CONFIGURE "${text}" text @ONLY)
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  gp_metainfo_template("${GP_PROJECT_URL}" "${OUTPUT}")
endif()
