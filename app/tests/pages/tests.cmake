brisle_test(editor_pages_tests
  SOURCES
    tests/pages/page_commands_test.cpp
    tests/pages/page_list_test.cpp
  DEPS brisle::editor)
if(BRISLE_TESTS AND NOT EMSCRIPTEN)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME pages_cli_round_trip
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/tests/pages/test_pages_cli.py"
      --cli "$<TARGET_FILE:brisle-cli>")
endif()
