list(APPEND PACKAGE_SOURCES src/view/page_view.cpp)
