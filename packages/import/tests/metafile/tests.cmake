brisle_test(import_metafile_test
  SOURCES
    tests/metafile/metafile_corpus_test.cpp
    tests/metafile/metafile_import_test.cpp
    tests/metafile/metafile_test.cpp
  DEPS brisle::import)
