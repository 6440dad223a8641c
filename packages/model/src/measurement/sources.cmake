list(APPEND PACKAGE_SOURCES
  src/measurement/length_lexing.cpp
  src/measurement/length_text.cpp
  src/measurement/length_expression.cpp)
