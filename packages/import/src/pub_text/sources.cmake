list(APPEND PACKAGE_SOURCES
  src/pub_text/formatting_runs.cpp
  src/pub_text/language_tags.cpp
  src/pub_text/pub_text.cpp
  src/pub_text/quill_stream.cpp
  src/pub_text/story_builder.cpp
  src/pub_text/style_sheet.cpp
  src/pub_text/symbol_fonts.cpp
  src/pub_text/text_properties.cpp)
