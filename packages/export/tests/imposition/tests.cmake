brisle_test(export_imposition_tests
  SOURCES
    tests/imposition/imposition_test_support.cpp
    tests/imposition/page_order_test.cpp
    tests/imposition/printer_marks_test.cpp
    tests/imposition/sheet_geometry_test.cpp
    tests/imposition/sheet_plan_test.cpp
  DEPS brisle::export)

# Imposed booklets read back by qpdf and poppler-utils (skipped where they
# are not installed).
brisle_test(export_imposition_file_tests
  SOURCES
    tests/imposition/impose_pdf_file_test.cpp
    tests/imposition/imposition_test_support.cpp
    tests/pdf/pdf_test_support.cpp
    tests/svg/svg_fixtures.cpp
  DEPS brisle::export brisle_dep_zlib)
