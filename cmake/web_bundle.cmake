# The browser build's program: garagepals.js and garagepals.wasm. The game's pictures, sounds and
# particles are not linked in: scripts/web.sh packs them beside the program (scripts/web_site.py),
# and the page fetches and unpacks the packs its device needs into the program's file system
# before the game starts. scripts/web.sh puts these together with the page from web/ into
# build-web/.
add_executable(garagepals game/main.cpp game/web_main.cpp)
target_link_libraries(garagepals PRIVATE gp_game gp_hosts)
target_compile_definitions(garagepals PRIVATE GP_VERSION="${PROJECT_VERSION}")
set_target_properties(garagepals PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(gp_web_lib ${PROJECT_SOURCE_DIR}/web/garagepals_lib.js)
target_link_options(garagepals PRIVATE
  --js-library=${gp_web_lib}
  -fexceptions
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -lGL
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=1
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency)
set_property(TARGET garagepals APPEND PROPERTY LINK_DEPENDS ${gp_web_lib})
