list(APPEND PACKAGE_SOURCES
  src/texts/interface_texts.cpp
  src/texts/english_texts.cpp
  src/texts/arabic_texts.cpp)
