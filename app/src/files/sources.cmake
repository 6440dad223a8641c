list(APPEND PACKAGE_SOURCES
  src/files/file_names.cpp
  src/files/open_flow.cpp
  src/files/save_flow.cpp
  src/files/system_font_embedding.cpp)
