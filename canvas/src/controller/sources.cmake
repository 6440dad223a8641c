list(APPEND PACKAGE_SOURCES
  src/controller/canvas_controller.cpp
  src/controller/editor_canvas.cpp
  src/controller/input.cpp
  src/controller/standard_parts.cpp)
