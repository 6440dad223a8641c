# The files are checked with brisle-cli and the PDF readers, which only the
# native build has.
if(NOT EMSCRIPTEN)
  brisle_test(editor_template_tests
    SOURCES
      tests/templates/templates_test.cpp
      ${PROJECT_SOURCE_DIR}/packages/export/tests/pdf/pdf_test_support.cpp
    DEPS brisle::editor)
  if(TARGET editor_template_tests)
    target_compile_definitions(editor_template_tests PRIVATE
      BRISLE_CLI="$<TARGET_FILE:brisle-cli>")
    add_dependencies(editor_template_tests brisle-cli)
  endif()
endif()
