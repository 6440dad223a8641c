brisle_test(model_operations_tests
  SOURCES
    tests/operations/arrange_test.cpp
    tests/operations/items_test.cpp
  DEPS brisle::model)
