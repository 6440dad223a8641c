# Pixels need the Cairo surface, which only the native build has.
if(NOT EMSCRIPTEN)
  brisle_test(render_png_tests
    SOURCES
      tests/png/png_export_test.cpp
      tests/scene/scene_fixtures.cpp
    DEPS brisle::render)
endif()
