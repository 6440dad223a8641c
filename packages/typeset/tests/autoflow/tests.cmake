brisle_test(typeset_autoflow_tests
  SOURCES
    tests/autoflow/autoflow_test.cpp
    tests/layout/layout_fixtures.cpp
  DEPS brisle::typeset)

# brisle-cli convert, end to end; the target is defined later in the
# project, which generator expressions allow.
if(NOT EMSCRIPTEN)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME cli_convert_tests
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cli/tests/test_convert.py"
      --cli "$<TARGET_FILE:brisle-cli>")
  set_tests_properties(cli_convert_tests PROPERTIES
    ENVIRONMENT "BRISLE_CORPUS_DIR=${BRISLE_CORPUS_DIR}")
endif()
