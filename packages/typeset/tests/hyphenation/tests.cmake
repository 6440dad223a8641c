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
