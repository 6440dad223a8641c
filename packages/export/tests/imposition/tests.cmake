brisle_test(export_imposition_tests
  SOURCES
    tests/imposition/imposition_test_support.cpp
    tests/imposition/page_order_test.cpp
    tests/imposition/printer_marks_test.cpp
    tests/imposition/sheet_geometry_test.cpp
    tests/imposition/sheet_plan_test.cpp
  DEPS brisle::export)
