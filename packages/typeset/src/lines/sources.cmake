# Line setting: line content of a composed range and the line records it
# sets into: glyph runs, decorations, grapheme boxes and carets.
list(APPEND PACKAGE_SOURCES
  src/lines/grapheme_boxes.cpp
  src/lines/line_content.cpp
  src/lines/set_line.cpp)
