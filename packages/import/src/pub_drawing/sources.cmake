# The drawing layer of Publisher files: the Escher record reader, shape
# records with their properties and outlines, and the picture store.
list(APPEND PACKAGE_SOURCES
  src/pub_drawing/escher_records.cpp
  src/pub_drawing/geometry.cpp
  src/pub_drawing/picture_store.cpp
  src/pub_drawing/presets.cpp
  src/pub_drawing/presets_arrows.cpp
  src/pub_drawing/presets_basic.cpp
  src/pub_drawing/presets_flowchart.cpp
  src/pub_drawing/presets_outline.cpp
  src/pub_drawing/shape_builder.cpp
  src/pub_drawing/shape_properties.cpp)
list(APPEND PACKAGE_PRIVATE_DEPS brisle_dep_zlib)
