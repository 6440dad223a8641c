# Copies the built-in fonts and their licence texts into
# ${CMAKE_BINARY_DIR}/data/fonts/ at configure time, checking each file
# against the SHA-256 recorded in packages/typeset/fonts/sources.tsv, so that
# a changed upstream package is noticed instead of shipped. The directory is
# published as BRISLE_FONTS_DIR (the host's asset table serves it under
# "/fonts/"; native tests and brisle-cli read the fonts from it) and its files
# as BRISLE_FONTS_FILES.

set(_fonts_sources "${CMAKE_CURRENT_SOURCE_DIR}/fonts/sources.tsv")
set(_fonts_out "${CMAKE_BINARY_DIR}/data/fonts")

if(DEFINED ENV{BRISLE_CACHE_DIR})
  set(_fonts_cache_default "$ENV{BRISLE_CACHE_DIR}/fonts")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_fonts_cache_default "$ENV{XDG_CACHE_HOME}/brisle/fonts")
else()
  set(_fonts_cache_default "$ENV{HOME}/.cache/brisle/fonts")
endif()
set(BRISLE_FONT_CACHE_DIR "${_fonts_cache_default}" CACHE PATH
  "Where scripts/setup.d/10-fonts put the font packages that are not installed")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_fonts_sources}")
file(MAKE_DIRECTORY "${_fonts_out}")
file(STRINGS "${_fonts_sources}" _fonts_rows)
set(_fonts_files "")
set(_fonts_problems "")
foreach(_row IN LISTS _fonts_rows)
  if(_row MATCHES "^#" OR _row STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" _fields "${_row}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _sha)
  list(GET _fields 2 _origin)
  list(GET _fields 3 _path)
  if(_origin MATCHES "^npm:")
    set(_from "${BRISLE_FONT_CACHE_DIR}/npm/node_modules/${_path}")
  elseif(_origin MATCHES "^deb-download:")
    get_filename_component(_leaf "${_path}" NAME)
    set(_from "${BRISLE_FONT_CACHE_DIR}/deb/${_leaf}")
  else()
    set(_from "${_path}")
  endif()
  set(_to "${_fonts_out}/${_name}")
  if(NOT EXISTS "${_from}")
    string(APPEND _fonts_problems "\n  ${_name}: ${_from} is missing (${_origin})")
    continue()
  endif()
  # Skip the hash when the copy is already there and no older than its source.
  if(NOT EXISTS "${_to}" OR "${_from}" IS_NEWER_THAN "${_to}")
    file(SHA256 "${_from}" _actual)
    if(NOT _actual STREQUAL _sha)
      string(APPEND _fonts_problems "\n  ${_name}: ${_from} has SHA-256 ${_actual}, expected ${_sha}")
      continue()
    endif()
    file(COPY_FILE "${_from}" "${_to}")
  endif()
  list(APPEND _fonts_files "${_to}")
endforeach()
configure_file("${_fonts_sources}" "${_fonts_out}/sources.tsv" COPYONLY)
list(APPEND _fonts_files "${_fonts_out}/sources.tsv")
if(_fonts_problems)
  message(FATAL_ERROR "Built-in fonts are incomplete (run scripts/setup):${_fonts_problems}")
endif()

set(BRISLE_FONTS_DIR "${_fonts_out}" CACHE INTERNAL "Built-in fonts with licences and sources")
set(BRISLE_FONTS_FILES "${_fonts_files}" CACHE INTERNAL "Every file in BRISLE_FONTS_DIR")
