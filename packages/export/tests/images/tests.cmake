brisle_test(export_images_tests
  SOURCES
    tests/images/image_embedder_test.cpp
    tests/images/jpeg_info_test.cpp
    tests/images/png_builder.cpp
    tests/images/png_decode_test.cpp
    tests/pdf/pdf_test_support.cpp
  DEPS brisle::export brisle_dep_zlib)
# libpng, where it is installed, is the reference the decoder is checked against.
if(TARGET export_images_tests AND NOT EMSCRIPTEN)
  pkg_check_modules(BRISLE_TEST_LIBPNG IMPORTED_TARGET libpng)
  if(BRISLE_TEST_LIBPNG_FOUND)
    target_link_libraries(export_images_tests PRIVATE PkgConfig::BRISLE_TEST_LIBPNG)
    target_compile_definitions(export_images_tests PRIVATE BRISLE_TEST_LIBPNG)
  endif()
endif()
