list(APPEND PACKAGE_SOURCES
  src/markdown/markdown_blocks.cpp
  src/markdown/markdown_inline.cpp)
