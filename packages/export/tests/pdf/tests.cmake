brisle_test(export_pdf_tests
  SOURCES
    tests/pdf/content_stream_test.cpp
    tests/pdf/hash_and_date_test.cpp
    tests/pdf/pdf_test_support.cpp
    tests/pdf/pdf_value_test.cpp
    tests/pdf/pdf_writer_test.cpp
  DEPS brisle::export brisle_dep_zlib)

# Whole files read back by qpdf and poppler-utils (skipped where they are
# not installed).
brisle_test(export_pdf_file_tests
  SOURCES
    tests/fonts/font_files.cpp
    tests/images/png_builder.cpp
    tests/pdf/pdf_file_test.cpp
    tests/pdf/pdf_test_support.cpp
  DEPS brisle::export brisle_dep_zlib)
