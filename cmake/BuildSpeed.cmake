# Settings that make a build cheaper without changing what it builds: the optimisation and
# debug-info flags stay as the preset sets them.

# Unity (jumbo) compilation: each target's sources compile in batches, one translation unit per
# batch, so the heavy headers (GoogleTest, JSON, Asio, the engine's) are parsed and their
# templates instantiated and optimised once per batch instead of once per file. This halves a
# clean build. Names at file scope, also in anonymous namespaces, must then be unique within a
# target. Turn it off to check that every file includes what it uses, or to recompile only the
# edited file while working on one. Release builds (playing, benchmarks) compile each file on
# its own, so the programs and their measured speed stay as they were: batches change inlining,
# and the playthrough benchmark ran a few per cent slower with them.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(unity_default OFF)
else()
  set(unity_default ON)
endif()
option(TANGLE_UNITY_BUILD "Compile each target's sources in batches (unity build)" ${unity_default})
set(TANGLE_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
if(TANGLE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TANGLE_UNITY_BATCH_SIZE})
  # A batch includes its .cpp files, so GCC takes them for headers and warns where a type uses
  # the file's anonymous namespace (coroutine frames do): a warning that fits real headers only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# ccache when it is installed: recompiling sources that did not change (a fresh build folder, a
# branch switched back) then costs almost nothing. Nothing needs it.
option(TANGLE_CCACHE "Compile through ccache when it is installed" ON)
if(TANGLE_CCACHE)
  find_program(TANGLE_CCACHE_PROGRAM ccache)
  if(TANGLE_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${TANGLE_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${TANGLE_CCACHE_PROGRAM})
  endif()
endif()
