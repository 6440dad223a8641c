brisle_test(canvas_tool_tests
  SOURCES tests/tools/controller_test.cpp tests/canvas_fixtures.cpp
  DEPS brisle::canvas)
