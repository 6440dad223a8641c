list(APPEND PACKAGE_SOURCES
  src/defaults/page_sizes.cpp
  src/defaults/default_styles.cpp
  src/defaults/create_document.cpp)
