list(APPEND PACKAGE_SOURCES
  src/editor/editor.cpp
  src/editor/services.cpp
  src/editor/vector_pictures.cpp)
