brisle_test(editor_files_tests
  SOURCES
    tests/files/save_flow_test.cpp
    tests/files/open_flow_test.cpp
  DEPS brisle::editor)
