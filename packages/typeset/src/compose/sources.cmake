# Paragraph composition: the optimal and greedy composers, indents,
# alignment, tab stops and list numbering.
list(APPEND PACKAGE_SOURCES
  src/compose/greedy.cpp
  src/compose/indents.cpp
  src/compose/knuth_plass.cpp
  src/compose/lists.cpp
  src/compose/prepared_composer.cpp
  src/compose/tabs.cpp)
