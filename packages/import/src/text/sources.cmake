list(APPEND PACKAGE_SOURCES
  src/text/decode_text.cpp
  src/text/paragraph_builder.cpp
  src/text/place_paragraphs.cpp
  src/text/plain_text.cpp
  src/text/text_file.cpp)
