list(APPEND PACKAGE_SOURCES
  src/story/formatting.cpp
  src/story/paragraph_lists.cpp
  src/story/run_lists.cpp
  src/story/text_boundaries.cpp
  src/story/text_edits.cpp)
