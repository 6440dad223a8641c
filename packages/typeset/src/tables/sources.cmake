# Table layout: cell texts set in their cells, rows grown to fit them.
list(APPEND PACKAGE_SOURCES
  src/tables/table_layout.cpp)
