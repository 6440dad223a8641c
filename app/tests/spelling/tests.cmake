# Debian's dictionaries are read from /usr/share/hunspell, which the browser
# build does not have (it is handed the bytes).
if(NOT EMSCRIPTEN)
  brisle_test(editor_spelling_tests
    SOURCES tests/spelling/spelling_test.cpp
    DEPS brisle::editor)
endif()
