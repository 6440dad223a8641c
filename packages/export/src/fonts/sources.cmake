# Font embedding for PDF: composite fonts with subset outlines, widths and
# ToUnicode maps, and the small OpenType readers they need.
list(APPEND PACKAGE_SOURCES
  src/fonts/cff_charset.cpp
  src/fonts/font_embedder.cpp
  src/fonts/registry_font_source.cpp
  src/fonts/reverse_cmap.cpp
  src/fonts/sfnt_summary.cpp
  src/fonts/to_unicode.cpp)
