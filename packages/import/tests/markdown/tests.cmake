brisle_test(import_markdown_tests
  SOURCES
    tests/markdown/markdown_test.cpp
    tests/markdown/markdown_corpus_test.cpp
  DEPS brisle::import)
