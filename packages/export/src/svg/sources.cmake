# SVG export of a page scene: glyph outlines as shared definitions,
# gradients, clip paths, inlined pictures and links.
list(APPEND PACKAGE_SOURCES
  src/svg/base64.cpp
  src/svg/export_svg.cpp
  src/svg/svg_format.cpp
  src/svg/svg_scene_writer.cpp)
