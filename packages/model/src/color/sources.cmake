list(APPEND PACKAGE_SOURCES src/color/color.cpp)
