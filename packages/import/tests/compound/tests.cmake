brisle_test(import_compound_tests
  SOURCES tests/compound/compound_file_test.cpp
  DEPS brisle::import)
