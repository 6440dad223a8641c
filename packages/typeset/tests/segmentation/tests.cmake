brisle_test(typeset_segmentation_tests
  SOURCES
    tests/segmentation/line_break_test.cpp
    tests/segmentation/line_break_conformance_test.cpp
    tests/segmentation/bidi_test.cpp
    tests/segmentation/bidi_conformance_test.cpp
  DEPS brisle::typeset)
target_compile_definitions(typeset_segmentation_tests PRIVATE BRISLE_UCD_DIR="${BRISLE_UCD_DIR}")
