# zlib, libspng and pugixml compiled with the game from Debian's source packages, for the builds
# that cannot take the system's libraries: the browser (WebAssembly) and Windows.
# scripts/debian-sources.sh fetches and unpacks them into GP_LIBRARY_SOURCES (scripts/web.sh and
# scripts/windows.sh call it). Each becomes an imported target under the name the native build
# gets from pkg-config, so the engine's own CMake files read the same on every system.
set(GP_LIBRARY_SOURCES "" CACHE PATH "Unpacked sources of zlib, libspng and pugixml")
if(NOT GP_LIBRARY_SOURCES OR NOT IS_DIRECTORY "${GP_LIBRARY_SOURCES}")
  message(FATAL_ERROR "GP_LIBRARY_SOURCES must name the unpacked library sources (scripts/web.sh and scripts/windows.sh set it)")
endif()

function(gp_library_dir out pattern)
  file(GLOB found LIST_DIRECTORIES true "${GP_LIBRARY_SOURCES}/${pattern}")
  list(LENGTH found n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "expected one folder ${pattern} in ${GP_LIBRARY_SOURCES}, found: ${found}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

gp_library_dir(ZLIB_SRC "zlib-*")
gp_library_dir(SPNG_SRC "libspng-*")
gp_library_dir(PUGIXML_SRC "pugixml-*")

set(zlib_files adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM zlib_files PREPEND "${ZLIB_SRC}/")
list(TRANSFORM zlib_files APPEND ".c")
add_library(gp_src_zlib STATIC ${zlib_files})
target_include_directories(gp_src_zlib SYSTEM PUBLIC ${ZLIB_SRC})
target_compile_options(gp_src_zlib PRIVATE -w)

add_library(gp_src_spng STATIC ${SPNG_SRC}/spng/spng.c)
target_include_directories(gp_src_spng SYSTEM PUBLIC ${SPNG_SRC}/spng)
target_compile_definitions(gp_src_spng PUBLIC SPNG_STATIC)
target_compile_options(gp_src_spng PRIVATE -w)
target_link_libraries(gp_src_spng PUBLIC gp_src_zlib)

add_library(gp_src_pugixml STATIC ${PUGIXML_SRC}/src/pugixml.cpp)
target_include_directories(gp_src_pugixml SYSTEM PUBLIC ${PUGIXML_SRC}/src)
target_compile_options(gp_src_pugixml PRIVATE -w)

foreach(pair "ZLIB;gp_src_zlib" "SPNG;gp_src_spng" "PUGIXML;gp_src_pugixml")
  list(GET pair 0 name)
  list(GET pair 1 lib)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib})
endforeach()
