# Unicode segmentation: line-break opportunities, bidi levels and grapheme
# boundaries of prepared paragraphs.
list(APPEND PACKAGE_SOURCES
  src/segmentation/bidi.cpp
  src/segmentation/bidi_resolver.cpp
  src/segmentation/grapheme.cpp
  src/segmentation/line_break.cpp)
