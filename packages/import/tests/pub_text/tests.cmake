brisle_test(import_pub_text_tests
  SOURCES
    tests/pub_text/pub_text_corpus_test.cpp
    tests/pub_text/pub_text_formatting_test.cpp
    tests/pub_text/pub_text_test.cpp
    tests/pub_text/symbol_fonts_test.cpp
  DEPS brisle::import)
if(TARGET import_pub_text_tests)
  # The symbol-font tables are checked directly, without a text stream.
  target_include_directories(import_pub_text_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
endif()
