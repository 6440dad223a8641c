list(APPEND PACKAGE_SOURCES
  src/pages/booklet.cpp
  src/pages/masters.cpp
  src/pages/page_setup.cpp
  src/pages/pages.cpp
  src/pages/sections.cpp)
