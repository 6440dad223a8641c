brisle_test(model_measurement_tests
  SOURCES tests/measurement/measurement_test.cpp
  DEPS brisle::model)
