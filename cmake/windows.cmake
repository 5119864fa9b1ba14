# The Windows build's libraries, cross-compiled on Debian with mingw-w64 (scripts/windows.sh):
# SDL2 and SDL2_mixer built from Debian's source packages into GP_WINDOWS_SDL (their own CMake
# builds, made once by the script), zlib, libspng and pugixml compiled here with the game, and
# GoogleTest from Debian's googletest sources for the tests. Everything is linked statically,
# the C and C++ runtimes too, so the game is one executable that needs no DLL of ours.
set(GP_WINDOWS_SDL "" CACHE PATH "Install prefix of the SDL2 and SDL2_mixer built for Windows")
if(NOT GP_WINDOWS_SDL OR NOT IS_DIRECTORY "${GP_WINDOWS_SDL}")
  message(FATAL_ERROR "GP_WINDOWS_SDL must name the SDL2 and SDL2_mixer install prefix (scripts/windows.sh sets it)")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/source_libraries.cmake)

find_package(SDL2 CONFIG REQUIRED PATHS ${GP_WINDOWS_SDL}/lib/cmake/SDL2 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_package(SDL2_mixer CONFIG REQUIRED PATHS ${GP_WINDOWS_SDL}/lib/cmake/SDL2_mixer NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2_MIXER PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)

# The OpenGL ES 2.0 headers the GL executor is written against: Khronos' own, as Debian ships
# them (libgles-dev), copied alone so that no other header of the build machine is seen.
set(GP_KHRONOS_HEADERS ${CMAKE_BINARY_DIR}/khronos)
file(COPY /usr/include/GLES2/gl2.h /usr/include/GLES2/gl2platform.h DESTINATION ${GP_KHRONOS_HEADERS}/GLES2)
file(COPY /usr/include/KHR/khrplatform.h DESTINATION ${GP_KHRONOS_HEADERS}/KHR)
include_directories(SYSTEM ${GP_KHRONOS_HEADERS})

# Windows 10 and later (the UTF-8 code page of the manifest needs it); our own main(), not SDL's.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 SDL_MAIN_HANDLED)
# Each function and datum in a section of its own, so that the linker leaves out what the game
# never calls (most of the C++ library and SDL): the executable shrinks by a third.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-static -Wl,--gc-sections)

if(GP_BUILD_TESTS)
  set(GP_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
  set(gt ${GP_GOOGLETEST_SOURCES}/googletest)
  set(gm ${GP_GOOGLETEST_SOURCES}/googlemock)
  add_library(gp_gtest STATIC ${gt}/src/gtest-all.cc ${gm}/src/gmock-all.cc)
  target_include_directories(gp_gtest SYSTEM PUBLIC ${gt}/include ${gm}/include PRIVATE ${gt} ${gm})
  target_compile_options(gp_gtest PRIVATE -w)
  add_library(gp_gtest_main STATIC ${gt}/src/gtest_main.cc)
  target_link_libraries(gp_gtest_main PUBLIC gp_gtest)
  add_library(GTest::gtest ALIAS gp_gtest)
  add_library(GTest::gmock ALIAS gp_gtest)
  add_library(GTest::gtest_main ALIAS gp_gtest_main)
endif()
