# Hyphenation: Liang's algorithm over the hyph-utf8 pattern sets listed in
# scripts/hyphenation/pattern_sets.tsv. scripts/setup.d/40-hyphenation-patterns
# puts the pattern files into a cache outside the work tree; here every set is
# compiled into ${CMAKE_BINARY_DIR}/data/hyphenation/<key>.bhyp, published as
# BRISLE_HYPHENATION_DIR and BRISLE_HYPHENATION_FILES (the host's asset table
# and the web bundle embed them), and the American English set is also
# compiled into the library as a C++ array.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(DEFINED ENV{BRISLE_CACHE_DIR})
  set(_hyph_cache_default "$ENV{BRISLE_CACHE_DIR}/hyphenation")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_hyph_cache_default "$ENV{XDG_CACHE_HOME}/brisle/hyphenation")
else()
  set(_hyph_cache_default "$ENV{HOME}/.cache/brisle/hyphenation")
endif()
set(BRISLE_HYPHENATION_CACHE_DIR "${_hyph_cache_default}" CACHE PATH
  "Where scripts/setup.d/40-hyphenation-patterns put the hyph-utf8 pattern files")

set(_hyph_sets "${PROJECT_SOURCE_DIR}/scripts/hyphenation/pattern_sets.tsv")
set(_hyph_index "${BRISLE_HYPHENATION_CACHE_DIR}/index.tsv")
set(_hyph_compiler "${PROJECT_SOURCE_DIR}/scripts/hyphenation/compile_patterns.py")
set(_hyph_out "${CMAKE_BINARY_DIR}/data/hyphenation")
set(_hyph_built_in "${CMAKE_CURRENT_BINARY_DIR}/generated/hyphenation_built_in.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_hyph_sets}")

if(NOT EXISTS "${_hyph_index}")
  message(FATAL_ERROR "The hyphenation patterns are missing from ${BRISLE_HYPHENATION_CACHE_DIR}. "
    "Run scripts/setup to fetch them.")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_hyph_index}")

# package -> folder of the unpacked version in the cache
file(STRINGS "${_hyph_index}" _hyph_index_rows)
foreach(_row IN LISTS _hyph_index_rows)
  string(REPLACE "\t" ";" _fields "${_row}")
  list(GET _fields 0 _package)
  list(GET _fields 1 _folder)
  set("_hyph_folder_${_package}" "${BRISLE_HYPHENATION_CACHE_DIR}/${_folder}")
endforeach()

file(MAKE_DIRECTORY "${_hyph_out}" "${CMAKE_CURRENT_BINARY_DIR}/generated")
file(STRINGS "${_hyph_sets}" _hyph_rows)
set(_hyph_files "")
set(_hyph_problems "")
foreach(_row IN LISTS _hyph_rows)
  if(_row MATCHES "^#" OR _row STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" _fields "${_row}")
  list(GET _fields 0 _key)
  list(GET _fields 1 _tag)
  list(GET _fields 2 _package)
  list(GET _fields 3 _has_exceptions)
  if(_package STREQUAL "-")
    continue()
  endif()
  if(NOT DEFINED "_hyph_folder_${_package}")
    string(APPEND _hyph_problems "\n  ${_key}: ${_package} is not in ${_hyph_index}")
    continue()
  endif()
  set(_folder "${_hyph_folder_${_package}}")
  set(_inputs "${_folder}/hyph-${_tag}.pat.txt")
  set(_arguments --patterns "${_folder}/hyph-${_tag}.pat.txt")
  if(_has_exceptions STREQUAL "yes")
    list(APPEND _inputs "${_folder}/hyph-${_tag}.hyp.txt")
    list(APPEND _arguments --exceptions "${_folder}/hyph-${_tag}.hyp.txt")
  endif()
  set(_missing OFF)
  foreach(_input IN LISTS _inputs)
    if(NOT EXISTS "${_input}")
      string(APPEND _hyph_problems "\n  ${_key}: ${_input} is missing")
      set(_missing ON)
    endif()
  endforeach()
  if(_missing)
    continue()
  endif()
  set(_output "${_hyph_out}/${_key}.bhyp")
  set(_outputs "${_output}")
  if(_key STREQUAL "en-us")
    list(APPEND _arguments --cpp "${_hyph_built_in}")
    list(APPEND _outputs "${_hyph_built_in}")
  endif()
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND Python3::Interpreter "${_hyph_compiler}" ${_arguments} --output "${_output}"
    DEPENDS "${_hyph_compiler}" ${_inputs}
    COMMENT "Compiling hyphenation patterns ${_key}"
    VERBATIM)
  list(APPEND _hyph_files "${_output}")
endforeach()
if(_hyph_problems)
  message(FATAL_ERROR "Hyphenation patterns are missing:${_hyph_problems}\n"
    "Run scripts/setup to fetch them.")
endif()

set(BRISLE_HYPHENATION_DIR "${_hyph_out}" CACHE INTERNAL
  "Compiled hyphenation pattern sets, one <key>.bhyp per language key")
set(BRISLE_HYPHENATION_FILES "${_hyph_files}" CACHE INTERNAL
  "Every compiled hyphenation pattern set")

set_source_files_properties(src/hyphenation/directory_loader.cpp PROPERTIES
  COMPILE_DEFINITIONS "BRISLE_HYPHENATION_BUILD_DIR=\"${_hyph_out}\"")

# The .bhyp files are listed as sources only so that building the library
# builds them; they are not compiled.
list(APPEND PACKAGE_SOURCES
  src/hyphenation/directory_loader.cpp
  src/hyphenation/hyphenation_table.cpp
  src/hyphenation/language_keys.cpp
  src/hyphenation/pattern_set.cpp
  src/hyphenation/word_cache.cpp
  "${_hyph_built_in}"
  ${_hyph_files})
