list(APPEND PACKAGE_SOURCES
  src/registry/exporters.cpp
  src/registry/extension_registry.cpp)
