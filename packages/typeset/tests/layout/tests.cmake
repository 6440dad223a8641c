brisle_test(typeset_layout_tests
  SOURCES
    tests/layout/frame_flow_test.cpp
    tests/layout/keep_rules_test.cpp
    tests/layout/layout_cache_test.cpp
    tests/layout/layout_fixtures.cpp
  DEPS brisle::typeset)
