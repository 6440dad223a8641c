list(APPEND PACKAGE_SOURCES src/selection/item_selection.cpp)
