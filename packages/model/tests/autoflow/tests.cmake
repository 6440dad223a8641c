brisle_test(model_autoflow_tests
  SOURCES
    tests/autoflow/autoflow_test.cpp
  DEPS brisle::model)
