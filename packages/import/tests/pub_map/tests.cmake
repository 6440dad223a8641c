brisle_test(import_pub_map_tests
  SOURCES
    tests/pub_map/inline_placement_test.cpp
    tests/pub_map/pub_mapping_test.cpp
    tests/pub_map/word_art_map_test.cpp
  DEPS brisle::import)
