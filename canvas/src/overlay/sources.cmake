# What the canvas draws on its overlay layer besides the render primitives.
list(APPEND PACKAGE_SOURCES
  src/overlay/readouts.cpp
  src/overlay/rulers.cpp
  src/overlay/standard_overlays.cpp)
