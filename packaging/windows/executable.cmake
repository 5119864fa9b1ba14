# garagepals.exe: a GUI program (no console window of its own; it still writes to the console it
# is started from, engine/platform/program_start.h) with its icon, manifest and version resource.
# The icon is made by scripts/windows.sh from the generator's application icon.
set(GP_PUBLISHER "The Garage Pals developers")
set(GP_WINDOWS_ICON "" CACHE FILEPATH "The game's icon (.ico) for the executable")
if(NOT GP_WINDOWS_ICON OR NOT EXISTS "${GP_WINDOWS_ICON}")
  message(FATAL_ERROR "GP_WINDOWS_ICON must name the game's .ico file (scripts/windows.sh makes it)")
endif()
set(GP_VERSION_4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(GP_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(GP_WINDOWS_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/garagepals.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/garagepals.manifest.in ${GP_WINDOWS_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/garagepals.rc.in ${CMAKE_CURRENT_BINARY_DIR}/garagepals.rc @ONLY)
target_sources(garagepals PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/garagepals.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/garagepals.rc PROPERTIES
  OBJECT_DEPENDS "${GP_WINDOWS_ICON};${GP_WINDOWS_MANIFEST}")
set_target_properties(garagepals PROPERTIES WIN32_EXECUTABLE ON)

# The test programs run as the game does: UTF-8 code page, long paths (tests/CMakeLists.txt).
set(GP_WINDOWS_MANIFEST_RC ${CMAKE_CURRENT_BINARY_DIR}/manifest.rc)
file(WRITE ${GP_WINDOWS_MANIFEST_RC} "1 24 \"${GP_WINDOWS_MANIFEST}\"\n")
