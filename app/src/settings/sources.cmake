list(APPEND PACKAGE_SOURCES
  src/settings/settings.cpp)
