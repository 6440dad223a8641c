list(APPEND PACKAGE_SOURCES
  src/text/frame_ports.cpp
  src/text/spelling_overlay.cpp
  src/text/text_canvas.cpp
  src/text/text_containers.cpp
  src/text/text_drag.cpp
  src/text/text_keys.cpp
  src/text/text_overlay.cpp)
