list(APPEND PACKAGE_SOURCES
  src/registry/extension_registry.cpp)
