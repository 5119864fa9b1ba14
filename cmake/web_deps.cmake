# The web build's libraries: zlib, libspng and pugixml compiled for WebAssembly from Debian's
# source packages (scripts/web.sh fetches and unpacks them into GP_WEB_DEPS). Each becomes an
# imported target under the name the native build gets from pkg-config, so the engine's own
# CMake files read the same on both.
set(GP_WEB_DEPS "" CACHE PATH "Unpacked sources of zlib, libspng and pugixml for the web build")
if(NOT GP_WEB_DEPS OR NOT IS_DIRECTORY "${GP_WEB_DEPS}")
  message(FATAL_ERROR "GP_WEB_DEPS must name the unpacked library sources (scripts/web.sh sets it)")
endif()

function(gp_web_dep_dir out pattern)
  file(GLOB found LIST_DIRECTORIES true "${GP_WEB_DEPS}/${pattern}")
  list(LENGTH found n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one folder ${pattern} in ${GP_WEB_DEPS}, found: ${found}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Exceptions stay on: the game catches a few (a number that does not parse).
add_compile_options(-fexceptions)

gp_web_dep_dir(ZLIB_SRC "zlib-*")
gp_web_dep_dir(SPNG_SRC "libspng-*")
gp_web_dep_dir(PUGIXML_SRC "pugixml-*")

set(zlib_files adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM zlib_files PREPEND "${ZLIB_SRC}/")
list(TRANSFORM zlib_files APPEND ".c")
add_library(gp_web_zlib STATIC ${zlib_files})
target_include_directories(gp_web_zlib SYSTEM PUBLIC ${ZLIB_SRC})
target_compile_options(gp_web_zlib PRIVATE -w)

add_library(gp_web_spng STATIC ${SPNG_SRC}/spng/spng.c)
target_include_directories(gp_web_spng SYSTEM PUBLIC ${SPNG_SRC}/spng)
target_compile_definitions(gp_web_spng PUBLIC SPNG_STATIC)
target_compile_options(gp_web_spng PRIVATE -w)
target_link_libraries(gp_web_spng PUBLIC gp_web_zlib)

add_library(gp_web_pugixml STATIC ${PUGIXML_SRC}/src/pugixml.cpp)
target_include_directories(gp_web_pugixml SYSTEM PUBLIC ${PUGIXML_SRC}/src)
target_compile_options(gp_web_pugixml PRIVATE -w)

foreach(pair "ZLIB;gp_web_zlib" "SPNG;gp_web_spng" "PUGIXML;gp_web_pugixml")
  list(GET pair 0 name)
  list(GET pair 1 lib)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib})
endforeach()
