# Pictures as PDF image XObjects: JPEG pass-through, the PNG decoder and
# de-duplication by content.
list(APPEND PACKAGE_SOURCES
  src/images/image_embedder.cpp
  src/images/jpeg_info.cpp
  src/images/png_decoder.cpp)
list(APPEND PACKAGE_PRIVATE_DEPS brisle_dep_zlib)
