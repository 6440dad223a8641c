brisle_test(import_pub_map_tests
  SOURCES
    tests/pub_map/inline_placement_test.cpp
    tests/pub_map/pub_mapping_test.cpp
    tests/pub_map/word_art_map_test.cpp
  DEPS brisle::import)

# The corpus laid out and drawn as the editor opens it; pixels need the
# Cairo surface, which only the native build has.
if(NOT EMSCRIPTEN)
  brisle_test(import_pub_fidelity_tests
    SOURCES
      tests/pub_map/pub_fidelity_corpus_test.cpp
    DEPS brisle::import brisle::editor brisle::render)
endif()
