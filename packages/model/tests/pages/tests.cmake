brisle_test(model_pages_tests
  SOURCES
    tests/pages/booklet_test.cpp
    tests/pages/masters_test.cpp
    tests/pages/page_setup_test.cpp
    tests/pages/pages_test.cpp
    tests/pages/sections_test.cpp
  DEPS brisle::model)
