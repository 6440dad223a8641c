brisle_test(render_scene_tests
  SOURCES
    tests/scene/page_scene_test.cpp
    tests/scene/scene_fixtures.cpp
    tests/scene/scene_paint_test.cpp
    tests/scene/text_nodes_test.cpp
    tests/scene/vector_pictures_test.cpp
  DEPS brisle::render)
