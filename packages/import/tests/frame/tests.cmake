brisle_test(import_frame_tests
  SOURCES
    tests/frame/report_budget_test.cpp
    tests/frame/routing_test.cpp
    tests/frame/document_import_test.cpp
  DEPS brisle::import)
