# Editing aids drawn on the canvas's overlay layer; never part of an export.
list(APPEND PACKAGE_SOURCES
  src/overlay/overlay_list.cpp
  src/overlay/page_guides.cpp)
