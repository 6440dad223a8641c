# Imposition: booklet page orders, sheet plans, the placement of pages on
# sheets and the printer marks around them.
list(APPEND PACKAGE_SOURCES
  src/imposition/impose_pdf.cpp
  src/imposition/page_order.cpp
  src/imposition/printer_marks.cpp
  src/imposition/sheet_geometry.cpp
  src/imposition/sheet_plan.cpp)
