brisle_test(typeset_compose_tests
  SOURCES
    tests/compose/greedy_test.cpp
    tests/compose/knuth_plass_test.cpp
    tests/compose/layout_rules_test.cpp
    tests/compose/typeset_fixtures.cpp
  DEPS brisle::typeset)
