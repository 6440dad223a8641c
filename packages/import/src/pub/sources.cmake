list(APPEND PACKAGE_SOURCES
  src/pub/contents.cpp
  src/pub/contents_records.cpp
  src/pub/document_properties.cpp
  src/pub/page_setup.cpp
  src/pub/pub_blocks.cpp
  src/pub/pub_file.cpp
  src/pub/pub_import.cpp
  src/pub/pub_model.cpp)
