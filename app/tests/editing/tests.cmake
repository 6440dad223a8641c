brisle_test(editor_editing_tests
  SOURCES
    tests/editing/editing_fixtures.cpp
    tests/editing/chain_editing_test.cpp
    tests/editing/text_changes_test.cpp
    tests/editing/text_formatting_test.cpp
    tests/editing/text_selection_test.cpp
  DEPS brisle::editor)
