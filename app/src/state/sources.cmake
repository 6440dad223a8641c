list(APPEND PACKAGE_SOURCES
  src/state/application_state.cpp)
