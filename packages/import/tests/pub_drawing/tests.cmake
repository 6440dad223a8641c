brisle_test(import_pub_drawing_tests
  SOURCES
    tests/pub_drawing/escher_records_test.cpp
    tests/pub_drawing/escher_shapes_test.cpp
    tests/pub_drawing/escher_pictures_test.cpp
    tests/pub_drawing/escher_corpus_test.cpp
    tests/pub_drawing/presets_test.cpp
    tests/pub_drawing/escher_word_art_test.cpp
  DEPS brisle::import brisle_dep_zlib)
