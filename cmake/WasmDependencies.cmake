# Third-party libraries of the WebAssembly build, under the names that the
# native build gives Debian's -dev packages (cmake/BrisleDependencies.cmake):
#   brisle_dep_zlib, brisle_dep_libzip, brisle_dep_harfbuzz (with hb-subset),
#   brisle_dep_hunspell, brisle_gtest (GoogleTest, its main and GoogleMock).
# scripts/setup.d/20-wasm-deps compiles them from Debian's source packages
# into a cache outside the work tree, one install prefix per package named
# after the version pinned in scripts/wasm/versions.txt; this file only links
# from there. There is no brisle_dep_icu: in the browser the text services
# come from the browser itself, so code that needs ICU sits under
# if(NOT EMSCRIPTEN).
#
# brisle_wasm_test(<target>) turns a test executable into <target>.js and
# <target>.wasm run by node, with the host's files reachable under their real
# paths, and registers it with CTest.

if(DEFINED ENV{BRISLE_WASM_DEPS_DIR} AND NOT "$ENV{BRISLE_WASM_DEPS_DIR}" STREQUAL "")
  set(_brisle_wasm_deps_default "$ENV{BRISLE_WASM_DEPS_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_brisle_wasm_deps_default "$ENV{XDG_CACHE_HOME}/brisle/wasm-deps")
else()
  set(_brisle_wasm_deps_default "$ENV{HOME}/.cache/brisle/wasm-deps")
endif()
set(BRISLE_WASM_DEPS_DIR "${_brisle_wasm_deps_default}" CACHE PATH
  "Cache of the WebAssembly builds of the third-party libraries")

# Debian's emscripten runs node for its JavaScript passes at link time, and
# node finds their modules only through NODE_PATH.
if(NOT CMAKE_C_LINKER_LAUNCHER)
  set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
endif()
if(NOT CMAKE_CXX_LINKER_LAUNCHER)
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
endif()

set(_brisle_wasm_versions "${PROJECT_SOURCE_DIR}/scripts/wasm/versions.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_brisle_wasm_versions}")
file(STRINGS "${_brisle_wasm_versions}" _brisle_wasm_lines REGEX "^[A-Za-z0-9]")
set(_brisle_wasm_missing "")
foreach(_line ${_brisle_wasm_lines})
  string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)" _ "${_line}")
  set(_package "${CMAKE_MATCH_1}")
  # Debian versions may carry an epoch ("1:"); the folder names never do.
  string(REGEX REPLACE "^[0-9]+:" "" _version "${CMAKE_MATCH_2}")
  set(_prefix "${BRISLE_WASM_DEPS_DIR}/${_package}-${_version}")
  set(BRISLE_WASM_PREFIX_${_package} "${_prefix}")
  if(NOT IS_DIRECTORY "${_prefix}" AND (BRISLE_TESTS OR NOT _package STREQUAL "googletest"))
    list(APPEND _brisle_wasm_missing "${_package}-${_version}")
  endif()
endforeach()
if(_brisle_wasm_missing)
  list(JOIN _brisle_wasm_missing ", " _brisle_wasm_missing)
  message(FATAL_ERROR
    "The WebAssembly builds of the third-party libraries are missing from "
    "${BRISLE_WASM_DEPS_DIR} (${_brisle_wasm_missing}). Run scripts/setup in the "
    "repository to build them once for this machine (for another folder than "
    "the default, with BRISLE_WASM_DEPS_DIR set to it in the environment).")
endif()

# brisle_wasm_import(<target> <package> <library file> <include folder>)
function(brisle_wasm_import target package library include_dir)
  set(prefix "${BRISLE_WASM_PREFIX_${package}}")
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/${include_dir}")
endfunction()

brisle_wasm_import(brisle_dep_zlib zlib libz.a include)
brisle_wasm_import(brisle_dep_libzip libzip libzip.a include)
set_property(TARGET brisle_dep_libzip PROPERTY INTERFACE_LINK_LIBRARIES brisle_dep_zlib)
# Public HarfBuzz headers are included as <hb.h>, <hb-subset.h>, as natively.
brisle_wasm_import(brisle_dep_harfbuzz harfbuzz libharfbuzz-subset.a include/harfbuzz)
# Included as <hunspell.hxx>, as pkg-config gives it natively.
brisle_wasm_import(brisle_dep_hunspell hunspell libhunspell.a include/hunspell)

if(BRISLE_TESTS)
  brisle_wasm_import(brisle_wasm_gtest googletest libgtest.a include)
  brisle_wasm_import(brisle_wasm_gtest_main googletest libgtest_main.a include)
  brisle_wasm_import(brisle_wasm_gmock googletest libgmock.a include)
  set_property(TARGET brisle_wasm_gtest_main brisle_wasm_gmock
    PROPERTY INTERFACE_LINK_LIBRARIES brisle_wasm_gtest)
  add_library(brisle_gtest INTERFACE)
  target_link_libraries(brisle_gtest INTERFACE brisle_wasm_gtest_main brisle_wasm_gmock
    brisle_wasm_gtest)
endif()

set(BRISLE_WASM_TEST_STACK_SIZE 8388608 CACHE STRING
  "Stack size in bytes of the WebAssembly test executables")
find_program(BRISLE_NODE_EXECUTABLE NAMES node nodejs REQUIRED)

# brisle_wasm_test(<target>)
# Node runs the test with synchronous instantiation (its fetch cannot load a
# file path), real file-system access (NODERAWFS: the corpus and fixtures are
# read where they lie) and the exit status of main.
function(brisle_wasm_test target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -fwasm-exceptions
    -sENVIRONMENT=node
    -sNODERAWFS=1
    -sWASM_ASYNC_COMPILATION=0
    -sALLOW_MEMORY_GROWTH=1
    -sEXIT_RUNTIME=1
    -sTOTAL_STACK=${BRISLE_WASM_TEST_STACK_SIZE})
  add_test(NAME ${target} COMMAND "${BRISLE_NODE_EXECUTABLE}" "$<TARGET_FILE:${target}>")
endfunction()
