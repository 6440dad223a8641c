# Word documents: the ZIP package under its limits, styles, numbering and
# hyperlink targets, and the body walk into paragraphs.
list(APPEND PACKAGE_SOURCES
  src/docx/body_reader.cpp
  src/docx/conversion_state.cpp
  src/docx/docx_import.cpp
  src/docx/docx_package.cpp
  src/docx/numbering.cpp
  src/docx/paragraph_text.cpp
  src/docx/relationships.cpp
  src/docx/run_properties.cpp
  src/docx/style_sheet.cpp
  src/docx/wordml.cpp)
list(APPEND PACKAGE_PRIVATE_DEPS brisle_dep_libzip brisle_dep_zlib)
