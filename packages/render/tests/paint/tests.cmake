brisle_test(render_paint_tests
  SOURCES
    tests/paint/painter_test.cpp
    tests/paint/render_page_test.cpp
    tests/scene/scene_fixtures.cpp
  DEPS brisle::render)
