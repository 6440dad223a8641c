# The native drawing surface on Cairo, with picture decoding through Cairo's
# PNG reader and libjpeg. The WebAssembly build has its own surface.
if(NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BRISLE_RENDER_CAIRO_PC REQUIRED IMPORTED_TARGET cairo)
  pkg_check_modules(BRISLE_RENDER_JPEG_PC REQUIRED IMPORTED_TARGET libjpeg)
  list(APPEND PACKAGE_SOURCES
    src/cairo/cairo_pictures.cpp
    src/cairo/cairo_surface.cpp)
  # Public: cairo_surface.h hands out Cairo contexts and surfaces.
  list(APPEND PACKAGE_DEPS PkgConfig::BRISLE_RENDER_CAIRO_PC)
  list(APPEND PACKAGE_PRIVATE_DEPS PkgConfig::BRISLE_RENDER_JPEG_PC)
endif()
