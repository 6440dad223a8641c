list(APPEND PACKAGE_SOURCES
  src/editor/editor.cpp
  src/editor/services.cpp)
