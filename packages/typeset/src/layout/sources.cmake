# Frame flow and story layout: the layout result, the typesetting engine
# with its caches, stories flowed through frame chains and columns.
list(APPEND PACKAGE_SOURCES
  src/layout/document_layout.cpp)
