# The font registry and the built-in fonts.
include("${CMAKE_CURRENT_LIST_DIR}/bundled_fonts.cmake")

list(APPEND PACKAGE_SOURCES
  src/fonts/bundled_font_files.cpp
  src/fonts/bundled_fonts.cpp
  src/fonts/face_info.cpp
  src/fonts/family_equivalents.cpp
  src/fonts/font_fallback.cpp
  src/fonts/font_registry.cpp
  src/fonts/font_subsetter.cpp
  src/fonts/font_substitutions.cpp
  src/fonts/glyph_outlines.cpp
  src/fonts/installed_data.cpp
  src/fonts/name_table.cpp
  src/fonts/scripts.cpp
  src/fonts/sfnt_reader.cpp)
list(APPEND PACKAGE_DEPS brisle_dep_harfbuzz)

set_source_files_properties(src/fonts/bundled_font_files.cpp PROPERTIES
  COMPILE_DEFINITIONS "BRISLE_BUILT_FONTS_DIR=\"${BRISLE_FONTS_DIR}\"")
