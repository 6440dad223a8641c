list(APPEND PACKAGE_SOURCES
  src/geometry/transform.cpp
  src/geometry/outline.cpp
  src/geometry/flatten.cpp)
