brisle_test(model_unicode_tests
  SOURCES
    tests/unicode/properties_test.cpp
    tests/unicode/utf_test.cpp
    tests/unicode/grapheme_conformance_test.cpp
    tests/unicode/text_services_test.cpp
  DEPS brisle::model)
target_compile_definitions(model_unicode_tests PRIVATE BRISLE_UCD_DIR="${BRISLE_UCD_DIR}")
