brisle_test(editor_object_tests
  SOURCES
    tests/editor/editor_test.cpp
    tests/editor/application_state_test.cpp
    tests/editor/services_test.cpp
  DEPS brisle::editor)
# Pixels need the Cairo surface, which only the native build has.
if(NOT EMSCRIPTEN)
  brisle_test(editor_vector_picture_tests
    SOURCES
      tests/editor/vector_pictures_test.cpp
      ${PROJECT_SOURCE_DIR}/packages/export/tests/pdf/pdf_test_support.cpp
    DEPS brisle::editor)
endif()
