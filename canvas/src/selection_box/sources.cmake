list(APPEND PACKAGE_SOURCES src/selection_box/handles.cpp)
