brisle_test(editor_object_tests
  SOURCES
    tests/editor/editor_test.cpp
    tests/editor/application_state_test.cpp
    tests/editor/services_test.cpp
  DEPS brisle::editor)
