list(APPEND PACKAGE_SOURCES
  src/container/container.cpp
  src/container/validate.cpp
  src/container/zip_archive.cpp)
