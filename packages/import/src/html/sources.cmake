list(APPEND PACKAGE_SOURCES
  src/html/css_rules.cpp
  src/html/html_converter.cpp
  src/html/html_formats.cpp)
