# Hyphenation tests against the compiled pattern sets of the build tree.
# Tests that replace hyphenators or the loader change process-wide state, so
# they live in an executable of their own.
brisle_test(typeset_hyphenation_tests
  SOURCES
    tests/hyphenation/hyphenation_test.cpp
    tests/hyphenation/pattern_set_test.cpp
    tests/hyphenation/pattern_sets_test.cpp
  DEPS brisle::typeset)
if(TARGET typeset_hyphenation_tests)
  target_compile_definitions(typeset_hyphenation_tests PRIVATE
    BRISLE_HYPHENATION_DIR="${BRISLE_HYPHENATION_DIR}"
    BRISLE_HYPHENATION_CACHE_DIR="${BRISLE_HYPHENATION_CACHE_DIR}")
endif()

brisle_test(typeset_hyphenation_registry_tests
  SOURCES tests/hyphenation/hyphenation_registry_test.cpp
  DEPS brisle::typeset)
if(TARGET typeset_hyphenation_registry_tests)
  target_compile_definitions(typeset_hyphenation_registry_tests PRIVATE
    BRISLE_HYPHENATION_DIR="${BRISLE_HYPHENATION_DIR}")
endif()

# brisle-cli against Liang's algorithm run directly on the pattern files.
if(BRISLE_TESTS AND NOT EMSCRIPTEN)
  add_test(NAME hyphenation_patterns_reference
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/hyphenation/check_against_patterns.py"
      --cli $<TARGET_FILE:brisle-cli>
      --cache "${BRISLE_HYPHENATION_CACHE_DIR}"
      --sets "${PROJECT_SOURCE_DIR}/scripts/hyphenation/pattern_sets.tsv")
  add_test(NAME hyphenation_cli_marks_points
    COMMAND brisle-cli hyphenate --lang de-CH-1901 Silbentrennung NATO Haus)
  set_tests_properties(hyphenation_cli_marks_points PROPERTIES
    PASS_REGULAR_EXPRESSION "^Sil-ben-tren-nung\nNATO\nHaus\n$")
  add_test(NAME hyphenation_cli_refuses_unknown_language
    COMMAND brisle-cli hyphenate --lang zh 中文)
  set_tests_properties(hyphenation_cli_refuses_unknown_language PROPERTIES WILL_FAIL TRUE)
endif()
