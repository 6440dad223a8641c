# SVG drawings converted into editable items: path data and transforms, the
# style cascade, paints and gradients, the tree walk, and placing.
list(APPEND PACKAGE_SOURCES
  src/svg/path_data.cpp
  src/svg/path_geometry.cpp
  src/svg/place_svg.cpp
  src/svg/svg_context.cpp
  src/svg/svg_image.cpp
  src/svg/svg_import.cpp
  src/svg/svg_items.cpp
  src/svg/svg_paint.cpp
  src/svg/svg_shapes.cpp
  src/svg/svg_style.cpp
  src/svg/svg_style_sheet.cpp
  src/svg/svg_text.cpp
  src/svg/svg_text_utils.cpp
  src/svg/svg_viewport.cpp
  src/svg/svg_walker.cpp
  src/svg/transform_and_length.cpp)
