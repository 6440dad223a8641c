list(APPEND PACKAGE_SOURCES src/hit/hit_test.cpp)
