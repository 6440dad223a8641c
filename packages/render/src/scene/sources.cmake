# The page scene: nodes, paints, item kinds and the builder.
list(APPEND PACKAGE_SOURCES
  src/scene/item_kinds.cpp
  src/scene/item_nodes.cpp
  src/scene/page_scene.cpp
  src/scene/scene_nodes.cpp
  src/scene/scene_paint.cpp
  src/scene/table_nodes.cpp
  src/scene/text_nodes.cpp
  src/scene/vector_pictures.cpp)
