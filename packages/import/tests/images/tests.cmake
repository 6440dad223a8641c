brisle_test(import_images_test
  SOURCES
    tests/images/decoder_test.cpp
    tests/images/embeddable_test.cpp
    tests/images/image_sniff_test.cpp
    tests/images/place_image_test.cpp
    tests/images/png_and_base64_test.cpp
  DEPS brisle::import)
