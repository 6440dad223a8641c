brisle_test(typeset_text_geometry_tests
  SOURCES
    tests/text_geometry/caret_and_hit_test.cpp
    tests/text_geometry/geometry_fixtures.cpp
    tests/text_geometry/laid_out_story_test.cpp
    tests/text_geometry/line_moves_test.cpp
    tests/text_geometry/selection_rects_test.cpp
    tests/compose/typeset_fixtures.cpp
    tests/layout/layout_fixtures.cpp
  DEPS brisle::typeset)
