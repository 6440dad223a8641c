brisle_test(canvas_hit_tests
  SOURCES tests/hit/hit_test_test.cpp tests/canvas_fixtures.cpp
  DEPS brisle::canvas)
