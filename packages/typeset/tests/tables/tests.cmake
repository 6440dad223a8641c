brisle_test(typeset_table_tests
  SOURCES
    tests/tables/table_layout_test.cpp
    tests/layout/layout_fixtures.cpp
  DEPS brisle::typeset)
