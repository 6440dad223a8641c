brisle_test(editor_clipboard_tests
  SOURCES
    tests/clipboard/clipboard_test.cpp
  DEPS brisle::editor)
