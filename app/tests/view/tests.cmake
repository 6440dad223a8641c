brisle_test(editor_view_tests
  SOURCES tests/view/page_view_test.cpp
  DEPS brisle::editor)
