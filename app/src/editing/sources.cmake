list(APPEND PACKAGE_SOURCES
  src/editing/caret_motion.cpp
  src/editing/chain_editing.cpp
  src/editing/text_changes.cpp
  src/editing/text_formatting.cpp
  src/editing/text_selection.cpp)
