list(APPEND PACKAGE_SOURCES
  src/operations/align.cpp
  src/operations/arrange.cpp
  src/operations/chains.cpp
  src/operations/copies.cpp
  src/operations/grouping.cpp
  src/operations/guides.cpp
  src/operations/insertion.cpp
  src/operations/items.cpp
  src/operations/operation_support.cpp
  src/operations/pictures.cpp
  src/operations/styles.cpp
  src/operations/swatches.cpp
  src/operations/tables.cpp)
