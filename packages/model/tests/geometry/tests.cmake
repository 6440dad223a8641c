brisle_test(model_geometry_tests
  SOURCES tests/geometry/geometry_test.cpp
  DEPS brisle::model)
