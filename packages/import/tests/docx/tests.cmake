brisle_test(import_docx_tests
  SOURCES
    tests/docx/docx_fixture.cpp
    tests/docx/docx_package_test.cpp
    tests/docx/docx_paragraph_test.cpp
    tests/docx/docx_runs_test.cpp
    tests/docx/docx_corpus_test.cpp
  DEPS brisle::import)
