list(APPEND PACKAGE_SOURCES src/view/viewport.cpp src/view/page_layer.cpp)
