list(APPEND PACKAGE_SOURCES src/json/json_reader.cpp src/json/json_writer.cpp)
