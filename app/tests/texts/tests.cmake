brisle_test(editor_texts_tests
  SOURCES
    tests/texts/interface_texts_test.cpp
  DEPS brisle::editor)
