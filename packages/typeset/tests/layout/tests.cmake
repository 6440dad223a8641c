brisle_test(typeset_layout_tests
  SOURCES
    tests/layout/frame_flow_test.cpp
    tests/layout/incremental_layout_test.cpp
    tests/layout/keep_rules_test.cpp
    tests/layout/layout_cache_test.cpp
    tests/layout/layout_fixtures.cpp
  DEPS brisle::typeset)

# brisle-cli layout, end to end; the target is defined later in the
# project, which generator expressions allow.
if(NOT EMSCRIPTEN)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME cli_layout_tests
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cli/tests/test_layout.py"
      --cli "$<TARGET_FILE:brisle-cli>")
endif()
