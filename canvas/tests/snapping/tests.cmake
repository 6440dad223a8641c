brisle_test(canvas_snapping_tests
  SOURCES tests/snapping/snapping_test.cpp tests/canvas_fixtures.cpp
  DEPS brisle::canvas)
