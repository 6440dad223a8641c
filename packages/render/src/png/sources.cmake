# Thumbnails and PNG export on the Cairo surface (native only).
if(NOT EMSCRIPTEN)
  list(APPEND PACKAGE_SOURCES src/png/png_export.cpp)
endif()
