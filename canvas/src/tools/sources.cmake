# One folder per tool, one file per phase of a gesture.
list(APPEND PACKAGE_SOURCES
  src/tools/guides/dragging_guide.cpp
  src/tools/insert/creating.cpp
  src/tools/navigation/moving_zero_point.cpp
  src/tools/navigation/panning.cpp
  src/tools/rehoming.cpp
  src/tools/select/brushing.cpp
  src/tools/select/idle.cpp
  src/tools/select/line_end.cpp
  src/tools/select/pointing_item.cpp
  src/tools/select/resizing.cpp
  src/tools/select/rotating.cpp
  src/tools/select/translating.cpp)
