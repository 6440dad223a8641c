brisle_test(import_pub_text_tests
  SOURCES
    tests/pub_text/pub_text_corpus_test.cpp
    tests/pub_text/pub_text_formatting_test.cpp
    tests/pub_text/pub_text_test.cpp
  DEPS brisle::import)
