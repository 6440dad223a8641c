brisle_test(export_svg_tests
  SOURCES
    tests/svg/export_svg_test.cpp
    tests/svg/svg_fixtures.cpp
    tests/svg/svg_format_test.cpp
  DEPS brisle::export)

# Our PNGs come from the Cairo surface, which only the native build has.
if(NOT EMSCRIPTEN)
  brisle_test(export_svg_renderer_tests
    SOURCES
      tests/images/png_builder.cpp
      tests/svg/svg_fixtures.cpp
      tests/svg/svg_renderer_test.cpp
    DEPS brisle::export brisle_dep_zlib)
endif()
