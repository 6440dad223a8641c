brisle_test(render_overlay_tests
  SOURCES tests/overlay/overlays_test.cpp
  DEPS brisle::render)
