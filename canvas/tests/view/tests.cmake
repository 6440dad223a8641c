brisle_test(canvas_view_tests
  SOURCES
    tests/view/page_layer_test.cpp
    tests/view/viewport_test.cpp
    tests/canvas_fixtures.cpp
  DEPS brisle::canvas)
