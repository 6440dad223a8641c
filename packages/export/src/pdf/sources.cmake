# The PDF object writer: values and their serialisation, the file assembly,
# content-stream operators, dates and the 128-bit hash.
list(APPEND PACKAGE_SOURCES
  src/pdf/content_stream.cpp
  src/pdf/hash128.cpp
  src/pdf/pdf_date.cpp
  src/pdf/pdf_value.cpp
  src/pdf/pdf_writer.cpp)
list(APPEND PACKAGE_PRIVATE_DEPS brisle_dep_zlib)
