brisle_test(model_operations_tests
  SOURCES
    tests/operations/arrange_test.cpp
    tests/operations/chains_test.cpp
    tests/operations/copies_test.cpp
    tests/operations/insertion_test.cpp
    tests/operations/items_test.cpp
    tests/operations/pictures_test.cpp
    tests/operations/robustness_test.cpp
    tests/operations/styles_test.cpp
    tests/operations/tables_test.cpp
  DEPS brisle::model)
