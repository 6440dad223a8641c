brisle_test(editor_texts_tests
  SOURCES
    tests/texts/interface_texts_test.cpp
  DEPS brisle::editor)
# Reads the repository's sources, which only the native build has at hand.
if(NOT EMSCRIPTEN)
  brisle_test(editor_source_texts_tests
    SOURCES
      tests/texts/source_texts_test.cpp
    DEPS brisle::editor)
endif()
