brisle_test(export_fonts_tests
  SOURCES
    tests/fonts/cff_charset_test.cpp
    tests/fonts/font_embedder_test.cpp
    tests/fonts/font_files.cpp
    tests/fonts/sfnt_summary_test.cpp
    tests/pdf/pdf_test_support.cpp
  DEPS brisle::export brisle_dep_zlib)
