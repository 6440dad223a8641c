brisle_test(import_markup_tests
  SOURCES
    tests/markup/xml_reader_test.cpp
    tests/markup/css_color_test.cpp
  DEPS brisle::import)
