brisle_test(import_pub_tests
  SOURCES
    tests/pub/contents_test.cpp
    tests/pub/document_properties_test.cpp
    tests/pub/page_setup_test.cpp
    tests/pub/pub_blocks_test.cpp
    tests/pub/pub_corpus_test.cpp
    tests/pub/pub_file_test.cpp
    tests/pub/pub_import_corpus_test.cpp
    tests/pub/pub_import_test.cpp
    tests/pub/pub_model_test.cpp
  DEPS brisle::import)
