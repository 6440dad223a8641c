brisle_test(model_value_tests
  SOURCES tests/value/value_test.cpp tests/value/json_test.cpp
  DEPS brisle::model)
