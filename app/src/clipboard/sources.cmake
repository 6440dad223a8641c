list(APPEND PACKAGE_SOURCES
  src/clipboard/clipboard_json.cpp
  src/clipboard/paste_rules.cpp)
