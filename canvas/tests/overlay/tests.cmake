# The ruler scale is internal to the canvas; its test reaches the private
# header through the library's source folder.
brisle_test(canvas_overlay_tests
  SOURCES tests/overlay/rulers_test.cpp
  DEPS brisle::canvas)
target_include_directories(canvas_overlay_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
