brisle_test(typeset_shaping_tests
  SOURCES
    tests/shaping/itemization_test.cpp
    tests/shaping/paragraph_test.cpp
    tests/shaping/pieces_and_markers_test.cpp
    tests/shaping/shaping_fixtures.cpp
    tests/shaping/shaping_test.cpp
    tests/shaping/word_shapes_test.cpp
  DEPS brisle::typeset)
