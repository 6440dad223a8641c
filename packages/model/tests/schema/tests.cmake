brisle_test(model_schema_tests
  SOURCES
    tests/schema/factories_test.cpp
    tests/schema/folio_test.cpp
    tests/schema/items_test.cpp
    tests/schema/spreads_test.cpp
    tests/schema/styles_test.cpp
    tests/schema/text_test.cpp
  DEPS brisle::model)
