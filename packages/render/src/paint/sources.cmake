# The painter over the abstract drawing surface and its caches; built in both
# the native and the WebAssembly build.
list(APPEND PACKAGE_SOURCES
  src/paint/glyph_cache.cpp
  src/paint/image_cache.cpp
  src/paint/painter.cpp
  src/paint/render_page.cpp
  src/paint/scene_cache.cpp)
