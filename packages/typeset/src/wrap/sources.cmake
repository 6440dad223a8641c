# Text wrap: obstacles of the items above a text frame and the free
# intervals of a band of text beside them.
list(APPEND PACKAGE_SOURCES
  src/wrap/frame_obstacles.cpp
  src/wrap/wrap_bands.cpp)
