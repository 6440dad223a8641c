brisle_test(import_text_tests
  SOURCES
    tests/text/decode_text_test.cpp
    tests/text/text_file_test.cpp
    tests/text/place_paragraphs_test.cpp
  DEPS brisle::import)
