# Unicode segmentation: line-break opportunities, bidi levels and grapheme
# boundaries of prepared paragraphs.
list(APPEND PACKAGE_SOURCES
  src/segmentation/line_break.cpp)
