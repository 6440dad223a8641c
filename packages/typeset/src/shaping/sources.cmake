# Paragraph preparation and shaping: itemisation with font fallback,
# HarfBuzz shaping, advances and prefix sums, list markers and hyphens.
list(APPEND PACKAGE_SOURCES
  src/shaping/case_mapping.cpp
  src/shaping/decimal_separator.cpp
  src/shaping/face_table.cpp
  src/shaping/font_metrics.cpp
  src/shaping/itemizer.cpp
  src/shaping/list_marker.cpp
  src/shaping/paragraph_levels.cpp
  src/shaping/prepare_paragraph.cpp
  src/shaping/segment_builder.cpp
  src/shaping/segment_pieces.cpp
  src/shaping/shaper.cpp
  src/shaping/word_shapes.cpp)
list(APPEND PACKAGE_DEPS brisle_dep_harfbuzz)
