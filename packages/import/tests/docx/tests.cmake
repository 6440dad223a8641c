brisle_test(import_docx_tests
  SOURCES
    tests/docx/docx_fixture.cpp
    tests/docx/docx_package_test.cpp
    tests/docx/docx_paragraph_test.cpp
    tests/docx/docx_runs_test.cpp
    tests/docx/docx_budget_test.cpp
    tests/docx/docx_corpus_test.cpp
  DEPS brisle::import)
if(TARGET import_docx_tests)
  # The budget tests call the conversion with limits of their own.
  target_include_directories(import_docx_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
endif()
