# Autoflow: laying out scratch versions while a story flows onto new pages.
list(APPEND PACKAGE_SOURCES
  src/autoflow/autoflow.cpp)
