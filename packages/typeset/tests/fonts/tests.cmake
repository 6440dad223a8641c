brisle_test(typeset_fonts_tests
  SOURCES
    tests/fonts/bundled_fonts_test.cpp
    tests/fonts/family_equivalents_test.cpp
    tests/fonts/font_fallback_test.cpp
    tests/fonts/font_registry_test.cpp
    tests/fonts/glyphs_and_subsets_test.cpp
    tests/fonts/registered_fonts.cpp
    tests/fonts/sfnt_reader_test.cpp
  DEPS brisle::typeset)
