# Page scenes as PDF content (colour, transparency, shadings, pictures, text,
# links, crop marks) and the exportPdf entry point.
list(APPEND PACKAGE_SOURCES
  src/page/export_pdf.cpp
  src/page/glyph_drawing.cpp
  src/page/gradient_shading.cpp
  src/page/node_drawing.cpp
  src/page/pdf_export_options.cpp
  src/page/pdf_renderer.cpp
  src/page/pdf_resources.cpp
  src/page/print_ready.cpp)
