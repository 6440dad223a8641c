# Frame flow and story layout: the layout result, the typesetting engine
# with its caches, stories flowed through frame chains and columns.
list(APPEND PACKAGE_SOURCES
  src/layout/chain_growth.cpp
  src/layout/document_layout.cpp
  src/layout/frame_chain.cpp
  src/layout/story_flow.cpp
  src/layout/story_inputs.cpp
  src/layout/typeset_engine.cpp
  src/layout/vertical_align.cpp)
