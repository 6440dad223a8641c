brisle_test(import_html_tests
  SOURCES
    tests/html/html_test.cpp
    tests/html/html_corpus_test.cpp
  DEPS brisle::import)
if(TARGET import_html_tests)
  target_include_directories(import_html_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests/markdown")
endif()
