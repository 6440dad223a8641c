# Windows metafiles (WMF and EMF) replayed into SVG text, and the DIB
# functions shared with the Publisher importer.
list(APPEND PACKAGE_SOURCES
  src/metafile/dib.cpp
  src/metafile/emf_player.cpp
  src/metafile/emfplus_player.cpp
  src/metafile/gdi_playback.cpp
  src/metafile/gdi_text_and_bitmaps.cpp
  src/metafile/metafile_import.cpp
  src/metafile/metafile_text.cpp
  src/metafile/picture_budget.cpp
  src/metafile/svg_output.cpp
  src/metafile/wmf_player.cpp)
