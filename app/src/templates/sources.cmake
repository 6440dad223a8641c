list(APPEND PACKAGE_SOURCES
  src/templates/template_builder.cpp
  src/templates/template_catalogue.cpp
  src/templates/flyer.cpp
  src/templates/brochure.cpp
  src/templates/newsletter.cpp
  src/templates/business_cards.cpp
  src/templates/greeting_card.cpp
  src/templates/poster.cpp)
