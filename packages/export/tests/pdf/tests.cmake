brisle_test(export_pdf_tests
  SOURCES
    tests/pdf/content_stream_test.cpp
    tests/pdf/hash_and_date_test.cpp
    tests/pdf/pdf_test_support.cpp
    tests/pdf/pdf_value_test.cpp
    tests/pdf/pdf_writer_test.cpp
  DEPS brisle::export brisle_dep_zlib)
