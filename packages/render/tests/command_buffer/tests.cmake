brisle_test(render_command_buffer_tests
  SOURCES
    tests/command_buffer/command_buffer_surface_test.cpp
    tests/scene/scene_fixtures.cpp
  DEPS brisle::render)
