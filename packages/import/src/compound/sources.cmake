list(APPEND PACKAGE_SOURCES
  src/compound/compound_file.cpp
  src/compound/directory_tree.cpp
  src/compound/sector_chain.cpp
  src/compound/utf16_text.cpp)
