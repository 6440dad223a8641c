# Pictures: sniffing, the built-in BMP, GIF and TIFF decoders, PNG output,
# Base64 and data URIs, and the seam to the platform's raster decoders.
list(APPEND PACKAGE_SOURCES
  src/images/base64.cpp
  src/images/bmp_decoder.cpp
  src/images/embeddable.cpp
  src/images/gif_decoder.cpp
  src/images/image_sniff.cpp
  src/images/picture_decoding.cpp
  src/images/place_image.cpp
  src/images/png_encoder.cpp
  src/images/tiff_codecs.cpp
  src/images/tiff_decoder.cpp
  src/images/tiff_directory.cpp)
list(APPEND PACKAGE_PRIVATE_DEPS brisle_dep_zlib)

if(NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BRISLE_PNG_PC REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(BRISLE_JPEG_PC REQUIRED IMPORTED_TARGET libjpeg)
  pkg_check_modules(BRISLE_WEBP_PC REQUIRED IMPORTED_TARGET libwebp)
  list(APPEND PACKAGE_SOURCES src/images/native_picture_decoder.cpp)
  list(APPEND PACKAGE_PRIVATE_DEPS PkgConfig::BRISLE_PNG_PC PkgConfig::BRISLE_JPEG_PC
    PkgConfig::BRISLE_WEBP_PC)
else()
  list(APPEND PACKAGE_SOURCES src/images/web_picture_decoder.cpp)
endif()
