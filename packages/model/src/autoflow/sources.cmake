# Autoflow: the steps that continue an overflowing story onto new pages.
list(APPEND PACKAGE_SOURCES
  src/autoflow/autoflow.cpp)
