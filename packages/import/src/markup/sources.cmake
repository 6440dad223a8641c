list(APPEND PACKAGE_SOURCES
  src/markup/css_color.cpp
  src/markup/css_number.cpp
  src/markup/entities.cpp
  src/markup/xml_reader.cpp)
