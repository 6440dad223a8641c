#pragma once

// Page-numbering sections. A section renumbers the pages from its start
// page on (folio.h); at most one section starts on a page, so storing a
// section removes any other that starts where it does.

#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/draft.h"
#include "brisle/model/value.h"

namespace brisle::model {

inline constexpr std::size_t SECTION_PREFIX_LIMIT = 12;
inline constexpr double SECTION_NUMBER_LIMIT = 99999;

// Whether a section with the id is stored.
bool hasSection(const Value& doc, const Value& id);

// Replaces the section with the same id, or appends a copy.
void upsertSection(Draft& doc, const Value& section);
void removeSection(Draft& doc, std::string_view id);

// The first problem that keeps the section from being stored, as the
// message shown to the user; nothing when it can be stored.
std::optional<std::string> validateSection(const Value& section, const Value& doc);

// The section a dialog opened on the page starts from: the page's own
// section, else a new one continuing the numbering of the governing one.
Value sectionDraftForPage(const Value& doc, std::size_t pageIndex);

// "1, 2, 3, 4…": the section's first four page numbers.
std::string sectionPreview(const Value& section);

}  // namespace brisle::model
