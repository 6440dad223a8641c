brisle_test(model_container_tests
  SOURCES tests/container/container_test.cpp tests/container/validate_test.cpp
  DEPS brisle::model)
if(TARGET model_container_tests)
  target_include_directories(model_container_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
endif()
