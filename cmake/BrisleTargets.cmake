# Helpers that give every project target the same warnings, standard and
# layout: a library per subsystem with its public headers under
# include/brisle/<lib>/, and a GoogleTest executable per test suite.

add_library(brisle_warnings INTERFACE)
target_compile_options(brisle_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
  # g++ 12 reports std::variant, std::string and std::vector internals as
  # "maybe uninitialized", overlapping or out of bounds at -O3 (known false
  # positives of that release); clang's own checks stay on, and the asan
  # build checks the real accesses at run time.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized -Wno-restrict -Wno-array-bounds
  -Wno-stringop-overflow -Wno-stringop-overread>)

add_library(brisle_sanitizers INTERFACE)
if(BRISLE_SANITIZE)
  target_compile_options(brisle_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(brisle_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Fuzzers need coverage instrumentation in every library they reach, not
# only in the fuzz target itself.
if(BRISLE_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(EMSCRIPTEN)
  # Exceptions must be catchable in the browser build.
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
endif()

# brisle_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Creates the static library brisle_<name> with alias brisle::<name>.
function(brisle_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(brisle_${name} STATIC ${ARG_SOURCES})
    target_include_directories(brisle_${name} PUBLIC
      "${CMAKE_CURRENT_SOURCE_DIR}/include"
      PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(brisle_${name} PUBLIC ${ARG_DEPS} brisle_sanitizers
      PRIVATE ${ARG_PRIVATE_DEPS} brisle_warnings)
  else()
    add_library(brisle_${name} INTERFACE)
    target_include_directories(brisle_${name} INTERFACE
      "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(brisle_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(brisle::${name} ALIAS brisle_${name})
endfunction()

# brisle_test(<name> SOURCES ... DEPS ...)
# A GoogleTest executable registered with CTest. Natively the tests are
# discovered one by one; the WebAssembly build runs the whole executable
# under node.
function(brisle_test name)
  if(NOT BRISLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} brisle_gtest brisle_warnings
    brisle_sanitizers)
  target_compile_definitions(${name} PRIVATE
    BRISLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRISLE_CORPUS_DIR="${BRISLE_CORPUS_DIR}")
  if(EMSCRIPTEN)
    brisle_wasm_test(${name})
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABEL}")
  endif()
endfunction()

# brisle_package(<name> [DEPS ...] [PRIVATE_DEPS ...])
# A core library assembled from areas that grow independently: every
# src/<area>/sources.cmake appends to PACKAGE_SOURCES (paths relative to the
# package folder), PACKAGE_DEPS and PACKAGE_PRIVATE_DEPS; afterwards every
# tests/<area>/tests.cmake defines that area's tests against the library.
macro(brisle_package name)
  cmake_parse_arguments(PKG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  set(PACKAGE_SOURCES "")
  set(PACKAGE_DEPS ${PKG_DEPS})
  set(PACKAGE_PRIVATE_DEPS ${PKG_PRIVATE_DEPS})
  file(GLOB _brisle_area_files CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/src/*/sources.cmake")
  list(SORT _brisle_area_files)
  foreach(_area_file ${_brisle_area_files})
    include("${_area_file}")
  endforeach()
  brisle_library(${name} SOURCES ${PACKAGE_SOURCES} DEPS ${PACKAGE_DEPS}
    PRIVATE_DEPS ${PACKAGE_PRIVATE_DEPS})
  if(BRISLE_TESTS)
    file(GLOB _brisle_test_files CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/tests/*/tests.cmake")
    list(SORT _brisle_test_files)
    foreach(_test_file ${_brisle_test_files})
      include("${_test_file}")
    endforeach()
  endif()
endmacro()
