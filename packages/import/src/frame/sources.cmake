list(APPEND PACKAGE_SOURCES
  src/frame/budget.cpp
  src/frame/document_import.cpp
  src/frame/errors.cpp
  src/frame/import_plugin.cpp
  src/frame/importer_registry.cpp
  src/frame/report.cpp
  src/frame/session_editor.cpp)
