brisle_test(import_svg_test
  SOURCES
    tests/svg/svg_corpus_test.cpp
    tests/svg/svg_geometry_test.cpp
    tests/svg/svg_import_test.cpp
    tests/svg/svg_paint_test.cpp
    tests/svg/svg_place_test.cpp
  DEPS brisle::import)
