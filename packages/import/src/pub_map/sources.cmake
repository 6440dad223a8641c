list(APPEND PACKAGE_SOURCES
  src/pub_map/color_map.cpp
  src/pub_map/fill_stroke_map.cpp
  src/pub_map/image_assets.cpp
  src/pub_map/inline_objects.cpp
  src/pub_map/page_setup_map.cpp
  src/pub_map/publication_map.cpp
  src/pub_map/shape_map.cpp
  src/pub_map/story_map.cpp
  src/pub_map/style_map.cpp
  src/pub_map/table_map.cpp
  src/pub_map/text_props_map.cpp)
