brisle_test(canvas_text_tests
  SOURCES
    tests/text/text_input_test.cpp
    ${PROJECT_SOURCE_DIR}/app/tests/editing/editing_fixtures.cpp
  DEPS brisle::canvas)
target_include_directories(canvas_text_tests PRIVATE ${PROJECT_SOURCE_DIR}/app/tests/editing)
