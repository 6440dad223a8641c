brisle_test(export_page_tests
  SOURCES
    tests/fonts/font_files.cpp
    tests/images/png_builder.cpp
    tests/page/glyph_texts_test.cpp
    tests/page/page_content_test.cpp
    tests/page/page_fixtures.cpp
  DEPS brisle::export brisle_dep_zlib)

# Whole publications exported and read back by qpdf and poppler-utils
# (skipped where they are not installed).
brisle_test(export_page_file_tests
  SOURCES
    tests/fonts/font_files.cpp
    tests/images/png_builder.cpp
    tests/page/export_pdf_file_test.cpp
    tests/page/page_fixtures.cpp
    tests/pdf/pdf_test_support.cpp
  DEPS brisle::export brisle_dep_zlib)
