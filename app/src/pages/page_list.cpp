/*
 * Builds the plain record that describes a document's pages, spreads and masters along with its
 * binding facts. pageList makes one entry per page through pageEntry, which looks up the page's
 * master and any section starting there, then groups the page indexes by spread. It only reads the
 * document, and lookups that find nothing come out as null members.
 */
#include "brisle/editor/page_list.h"

#include <algorithm>

#include "brisle/model/folio.h"
#include "brisle/model/spreads.h"

namespace brisle::editor {

namespace {

const Value* masterById(const Value& doc, std::string_view id) {
  for (const Value& master : doc["masters"].elements())
    if (master["id"].asStringView() == id) return &master;
  return nullptr;
}

const Value* sectionStartingOn(const Value& doc, const Value& pageId) {
  const Value* found = nullptr;
  // The later entry wins, as it does for numbering.
  for (const Value& section : doc["sections"].elements())
    if (section["startPageId"] == pageId) found = &section;
  return found;
}

Value pageEntry(const Value& doc, std::size_t index) {
  const Value& page = doc["pages"][index];
  const Value* master = masterById(doc, page["masterId"].asStringView());
  const Value* section = sectionStartingOn(doc, page["id"]);
  // Stays null without facing pages, where left and right have no meaning.
  Value side;
  if (model::isFacing(doc)) side = model::isLeftPage(doc, index) ? "left" : "right";
  // The folio text is made even for pages that hide it; folioSuppressed carries that fact
  // separately, so a reader of the list can show both.
  return Value::object(
      {{"index", index},
       {"id", page["id"]},
       {"folio", model::folioText(doc, index, model::FolioSuppression::Ignore)},
       {"folioSuppressed", page["suppressFolio"].isTrue()},
       {"masterId", master ? (*master)["id"] : Value()},
       {"masterLabel", master ? Value(masterLabel((*master)["name"].asStringView())) : Value()},
       {"side", side},
       {"sectionId", section ? (*section)["id"] : Value()},
       {"sectionName", section ? (*section)["name"] : Value()}});
}

}  // namespace

// Keeps what stands before the first hyphen: "A-Master" gives "A". Without a hyphen find returns
// npos, and substr then takes the whole name.
std::string masterLabel(std::string_view name) {
  return std::string(name.substr(0, name.find('-')));
}

Value pageList(const Value& doc, const PageSettings& settings) {
  std::size_t count = doc["pages"].size();
  std::vector<Value> pages;
  pages.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    pages.push_back(pageEntry(doc, i));
  std::vector<Value> spreads;
  // The loop steps by spread, not by page, and ends only because each spread contains page i, so
  // the next index is always higher. Spreads {0}, {1, 2}, {3} take i through 0, 1, 3 and 4.
  for (std::size_t i = 0; i < count;) {
    std::vector<std::size_t> spread = model::spreadOf(doc, i);
    spreads.push_back(Value::array(std::vector<Value>(spread.begin(), spread.end())));
    // The highest index is searched for because the spread keeps the order spreadOf gave it, which
    // need not be ascending.
    i = *std::max_element(spread.begin(), spread.end()) + 1;
  }
  std::vector<Value> masters;
  for (const Value& master : doc["masters"].elements())
    masters.push_back(Value::object({{"id", master["id"]},
                                     {"name", master["name"]},
                                     {"label", masterLabel(master["name"].asStringView())},
                                     {"twoPage", master["left"].isObject()}}));
  // An empty binding is reported as "none" below, while the saddle test uses the raw text. A
  // saddle document of 6 pages needs a multiple of 4, one of 8 does not, whatever the
  // keepMultipleOf4 setting says.
  std::string_view binding = doc["setup"]["binding"].asStringView();
  return Value::object(
      {{"pages", Value::array(std::move(pages))},
       {"spreads", Value::array(std::move(spreads))},
       {"masters", Value::array(std::move(masters))},
       {"facing", model::isFacing(doc)},
       {"binding", binding.empty() ? std::string_view("none") : binding},
       {"direction", doc["setup"]["bindingEdge"].asStringView() == "right" ? "RTL" : "LTR"},
       {"pageCount", count},
       {"needsMultipleOf4", binding == "saddle" && count % 4 != 0},
       {"pagesPerInsert", pagesPerInsert(doc, settings)}});
}

}  // namespace brisle::editor
