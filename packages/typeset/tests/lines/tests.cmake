brisle_test(typeset_lines_tests
  SOURCES
    tests/lines/line_setting_test.cpp
    tests/compose/typeset_fixtures.cpp
  DEPS brisle::typeset)
