# Third-party libraries as imported targets with one name per library, so
# that project code links the same names in both builds:
#   brisle_dep_zlib, brisle_dep_libzip, brisle_dep_harfbuzz (with hb-subset),
#   brisle_dep_hunspell, brisle_gtest (GoogleTest with its main).
# Natively these are Debian's -dev packages; the WebAssembly build takes them
# from the cache that scripts/setup fills from Debian's source packages
# (cmake/WasmDependencies.cmake).

set(BRISLE_CORPUS_DIR "" CACHE PATH "Folder of real test files made by other programs")
if(NOT BRISLE_CORPUS_DIR)
  foreach(candidate "${PROJECT_SOURCE_DIR}/../shared/corpus" "/work/shared/corpus")
    if(EXISTS "${candidate}/MANIFEST.tsv")
      get_filename_component(BRISLE_CORPUS_DIR "${candidate}" ABSOLUTE)
      break()
    endif()
  endforeach()
endif()

if(EMSCRIPTEN)
  include(WasmDependencies)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(ZLIB_PC REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LIBZIP_PC REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(HARFBUZZ_PC REQUIRED IMPORTED_TARGET harfbuzz harfbuzz-subset)
pkg_check_modules(ICU_PC REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(HUNSPELL_PC REQUIRED IMPORTED_TARGET hunspell)

add_library(brisle_dep_zlib INTERFACE)
target_link_libraries(brisle_dep_zlib INTERFACE PkgConfig::ZLIB_PC)
add_library(brisle_dep_libzip INTERFACE)
target_link_libraries(brisle_dep_libzip INTERFACE PkgConfig::LIBZIP_PC)
add_library(brisle_dep_harfbuzz INTERFACE)
target_link_libraries(brisle_dep_harfbuzz INTERFACE PkgConfig::HARFBUZZ_PC)
add_library(brisle_dep_icu INTERFACE)
target_link_libraries(brisle_dep_icu INTERFACE PkgConfig::ICU_PC)
add_library(brisle_dep_hunspell INTERFACE)
target_link_libraries(brisle_dep_hunspell INTERFACE PkgConfig::HUNSPELL_PC)

if(BRISLE_TESTS)
  find_package(GTest REQUIRED)
  add_library(brisle_gtest INTERFACE)
  target_link_libraries(brisle_gtest INTERFACE GTest::gtest GTest::gtest_main GTest::gmock)
endif()
