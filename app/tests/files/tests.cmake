brisle_test(editor_files_tests
  SOURCES
    tests/files/save_flow_test.cpp
    tests/files/open_flow_test.cpp
    tests/files/import_flow_test.cpp
    tests/files/font_check_test.cpp
    tests/files/substitute_fit_test.cpp
  DEPS brisle::editor)
