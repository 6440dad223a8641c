list(APPEND PACKAGE_SOURCES
  src/files/document_import_flow.cpp
  src/files/file_names.cpp
  src/files/font_check.cpp
  src/files/import_bridge.cpp
  src/files/open_flow.cpp
  src/files/save_flow.cpp
  src/files/substitute_fit.cpp
  src/files/system_font_embedding.cpp)
