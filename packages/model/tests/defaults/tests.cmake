brisle_test(model_defaults_tests
  SOURCES tests/defaults/page_sizes_test.cpp tests/defaults/create_document_test.cpp
  DEPS brisle::model)
