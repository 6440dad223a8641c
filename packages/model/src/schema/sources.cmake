list(APPEND PACKAGE_SOURCES
  src/schema/factories.cpp
  src/schema/folio.cpp
  src/schema/item_kinds.cpp
  src/schema/items.cpp
  src/schema/spreads.cpp
  src/schema/styles.cpp
  src/schema/text.cpp)
