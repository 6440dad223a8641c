/*
 * Keeps the section records that restart page numbering: stores, replaces and removes them, checks
 * a candidate, drafts one for a page and shows a sample of its numbers. A section is tied to its
 * first page by that page's id, not by an index, so it follows the page when pages move.
 * upsertSection does not call validateSection; a caller that wants the check runs it first.
 */
#include <cmath>

#include "brisle/model/folio.h"
#include "brisle/model/ids.h"
#include "brisle/model/section_ops.h"
#include "operations/operation_support.h"

namespace brisle::model {

using operations::keyPath;

namespace {

const Path SECTIONS = keyPath("sections");

// Code points, not bytes: the limit is what the user counts.
std::size_t codePointCount(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter such as
  // C3 A9 counts once.
  std::size_t count = 0;
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

bool hasSection(const Value& doc, const Value& id) {
  for (const Value& section : doc["sections"].elements())
    if (section["id"] == id) return true;
  return false;
}

// Replaces the section with the same id in its place, or appends a new one. Any other section
// starting on the same page is dropped, so the new one is alone in starting there.
void upsertSection(Draft& doc, const Value& section) {
  Value sections = doc.get(SECTIONS);
  std::vector<Value> next;
  bool replaced = false;
  for (const Value& existing : sections.elements()) {
    if (existing["id"] == section["id"]) {
      next.push_back(section);
      replaced = true;
    } else if (existing["startPageId"] != section["startPageId"]) {
      next.push_back(existing);
    }
  }
  if (!replaced) next.push_back(section);
  doc.set(SECTIONS, Value::array(std::move(next)));
}

void removeSection(Draft& doc, std::string_view id) {
  Value sections = doc.get(SECTIONS);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (sections[i]["id"].asStringView() == id) {
      doc.remove({std::string("sections"), i});
      return;
    }
  }
}

// Gives the message of the first rule broken, or nothing when the section passes.
std::optional<std::string> validateSection(const Value& section, const Value& doc) {
  bool startExists = false;
  for (const Value& page : doc["pages"].elements())
    if (page["id"] == section["startPageId"]) startExists = true;
  if (!startExists) return "The section start page no longer exists.";
  const Value& start = section["numberStart"];
  double number = start.asNumber();
  if (!start.isNumber() || std::floor(number) != number)
    return "Start number must be a whole number.";
  // Zero passes for decimal only. A negative number in another format also stops here, so the next
  // check speaks for decimal alone.
  if (number < 1 && section["format"].asStringView() != "decimal")
    return "Roman and letter numbering start at 1.";
  if (number < 0) return "Start number cannot be negative.";
  if (number > SECTION_NUMBER_LIMIT) return "Start number is too large.";
  std::string_view prefix = section["prefix"].asStringView();
  if (codePointCount(prefix) > SECTION_PREFIX_LIMIT) return "Prefix is limited to 12 characters.";
  if (prefix.find_first_of("\t\n") != std::string_view::npos)
    return "Prefix cannot contain tabs or line breaks.";
  return std::nullopt;
}

// Returns the section already starting on this page, or else a draft that is not stored.
Value sectionDraftForPage(const Value& doc, std::size_t pageIndex) {
  const Value& pageId = doc["pages"][pageIndex]["id"];
  for (const Value& section : doc["sections"].elements())
    if (section["startPageId"] == pageId) return section;
  std::optional<SectionStart> governing = sectionAt(doc, pageIndex);
  double number = static_cast<double>(pageIndex + 1);
  std::string format = "decimal";
  if (governing) {
    // The draft carries on the current count, so storing it unchanged keeps the page's number: a
    // section at index 4 starting from 10 gives page index 7 the number 10 + 3 = 13.
    number = governing->section["numberStart"].asNumber() +
             static_cast<double>(pageIndex - governing->startIndex);
    format = governing->section["format"].asString();
  }
  return Value::object({{"id", newId("section")},
                        {"name", ""},
                        {"startPageId", pageId},
                        {"prefix", ""},
                        {"numberStart", number},
                        {"format", format}});
}

std::string sectionPreview(const Value& section) {
  std::string text;
  double start = section["numberStart"].asNumber();
  std::string_view format = section["format"].asStringView();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ", ";
    text += section["prefix"].asString() + formatNumber(start + i, format);
  }
  // These bytes are the UTF-8 ellipsis: prefix "A-" and a decimal start of 3 give "A-3, A-4, A-5,
  // A-6" and then it.
  return text + "\xE2\x80\xA6";
}

}  // namespace brisle::model
