list(APPEND PACKAGE_SOURCES src/ids/ids.cpp)
