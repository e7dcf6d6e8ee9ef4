# The browser build (emcmake, with TANGLE_WEB_PREFIX naming the third-party prefix that
# tools/web/third-party.sh fills): the game's libraries, the SDL backend and the browser
# program; no server, tools, tests or benchmarks. Included by the top CMakeLists.txt, which
# stops after it.
if(NOT TANGLE_WEB_PREFIX)
  message(FATAL_ERROR "the browser build needs -DTANGLE_WEB_PREFIX=DIR (./tangle web sets it)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TANGLE_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${TANGLE_WEB_PREFIX})

# The JSON reader reports malformed input by throwing; the browser build has exceptions off by
# default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Headers the toolchain's C++ library lacks (include/): searched after the library's own.
add_compile_options(-idirafter ${CMAKE_CURRENT_LIST_DIR}/include)

find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
# The JSON library is headers only: the desktop's copy serves, seen alone (the rest of the host's
# include folder is for another system).
find_path(TANGLE_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
file(COPY ${TANGLE_JSON_HEADERS}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/json-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE
                           ${CMAKE_BINARY_DIR}/json-include)
# One thread: the pieces that use threads on the desktop run on the frame loop here.
add_library(Threads::Threads INTERFACE IMPORTED)

# The libraries are static here, and their packages name them so; the SDL backend links the
# usual names.
# The toolchain's own SDL2 package (a port it would download) must not be the one found.
set(SDL2_DIR ${TANGLE_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "SDL2's package in the prefix" FORCE)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
foreach(lib SDL2 SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

foreach(area src/base src/levelformat src/host src/wire src/bus src/game src/host/sdl src/app
        src/web)
  add_subdirectory(${area})
endforeach()
