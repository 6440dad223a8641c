brisle_test(model_color_tests
  SOURCES tests/color/color_test.cpp
  DEPS brisle::model)
