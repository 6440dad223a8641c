# The text-services seam. Natively it is ICU; the WebAssembly build has no
# ICU and uses the portable fallback until the browser bridge is installed.
list(APPEND PACKAGE_SOURCES
  src/text_services/text_services.cpp
  src/text_services/fallback_text_services.cpp)
if(EMSCRIPTEN)
  list(APPEND PACKAGE_SOURCES src/text_services/web_text_services.cpp)
else()
  list(APPEND PACKAGE_SOURCES src/text_services/icu_text_services.cpp)
  list(APPEND PACKAGE_PRIVATE_DEPS brisle_dep_icu)
endif()
