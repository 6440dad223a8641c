brisle_test(typeset_wrap_tests
  SOURCES tests/wrap/wrap_obstacles_test.cpp
  DEPS brisle::typeset)
