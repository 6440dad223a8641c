list(APPEND PACKAGE_SOURCES
  src/controller/canvas_controller.cpp
  src/controller/standard_parts.cpp)
