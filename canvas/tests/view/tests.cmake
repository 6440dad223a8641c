brisle_test(canvas_view_tests
  SOURCES tests/view/viewport_test.cpp tests/canvas_fixtures.cpp
  DEPS brisle::canvas)
