list(APPEND PACKAGE_SOURCES src/value/value.cpp)
