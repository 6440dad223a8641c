/*
 * Holds the fixed list of built-in templates and finds one by its id. The table has static
 * storage, so the returned span and pointers stay valid for the whole run.
 */
#include "template_catalogue.h"

#include <array>

#include "brisle/editor/templates.h"

namespace brisle::editor {

namespace {

// The poster's "#7048e8" is its purple in bytes: 0x70 / 255 is about 0.44.
constexpr std::array<PublicationTemplate, 6> TEMPLATES = {{
    {"flyer", "template.flyer", "template.flyer.desc", "#dc4733", templates::buildFlyer},
    {"brochure", "template.brochure", "template.brochure.desc", "#0d7880",
     templates::buildBrochure},
    {"newsletter", "template.newsletter", "template.newsletter.desc", "#1c3361",
     templates::buildNewsletter},
    {"businessCards", "template.businessCards", "template.businessCards.desc", "#495057",
     templates::buildBusinessCards},
    {"greetingCard", "template.greetingCard", "template.greetingCard.desc", "#c2255c",
     templates::buildGreetingCard},
    {"poster", "template.poster", "template.poster.desc", "#7048e8", templates::buildPoster},
}};

}  // namespace

std::span<const PublicationTemplate> publicationTemplates() {
  return TEMPLATES;
}

// Returns null for an unknown id, which callers must check.
const PublicationTemplate* findTemplate(std::string_view id) {
  for (const PublicationTemplate& entry : TEMPLATES)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace brisle::editor
