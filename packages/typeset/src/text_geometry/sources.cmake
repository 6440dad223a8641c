# Text geometry for editing: carets, hit tests, selection rectangles,
# vertical moves and line boundaries over a finished layout.
list(APPEND PACKAGE_SOURCES
  src/text_geometry/caret_info.cpp
  src/text_geometry/hit_test.cpp
  src/text_geometry/line_moves.cpp
  src/text_geometry/line_offsets.cpp
  src/text_geometry/selection_rects.cpp
  src/text_geometry/story_lines.cpp)
