/*
 * Edits the page list of a draft: inserting, copying, deleting, moving and padding pages, and
 * setting one member on several pages at once. Lists of indexes go through validIndexes first, so
 * those edits work on existing pages in ascending order. Pages added by insertPage, insertPages
 * and padToMultiple get their master by the rule in masterForNewPage, unless one is given. Every
 * insert or removal shifts the pages after it, which is why counts and items are read before the
 * list changes.
 */
#include <algorithm>
#include <set>

#include "brisle/model/copy_ops.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/page_ops.h"
#include "brisle/model/spreads.h"
#include "operations/operation_support.h"

namespace brisle::model {

using operations::childPath;
using operations::keyPath;

namespace {

Path pagePath(std::size_t index) {
  return {std::string("pages"), index};
}

// In range and without repeats, ascending.
std::vector<std::size_t> validIndexes(std::span<const std::size_t> indexes, std::size_t count) {
  std::set<std::size_t> kept;
  for (std::size_t index : indexes)
    if (index < count) kept.insert(index);
  return {kept.begin(), kept.end()};
}

void setPageMember(Draft& doc, std::span<const std::size_t> indexes, std::string_view key,
                   const Value& value) {
  for (std::size_t index : validIndexes(indexes, doc.size(keyPath("pages"))))
    doc.set(childPath(pagePath(index), std::string(key)), value);
}

}  // namespace

// An explicit masterId wins, even one holding no string. Otherwise the page before the insertion
// point decides, and the first master is used only at index 0 or in an empty list.
Value masterForNewPage(const Value& doc, std::size_t index, const std::optional<Value>& masterId) {
  if (masterId) return *masterId;
  const Value& pages = doc["pages"];
  // An index past the end reads the last page: with 3 pages, index 9 gives min(9, 3) - 1 = 2.
  if (index > 0 && !pages.empty()) return pages[std::min(index, pages.size()) - 1]["masterId"];
  if (!doc["masters"].empty()) return doc["masters"][0]["id"];
  return Value();
}

Value insertPage(Draft& doc, std::optional<std::size_t> index,
                 const std::optional<Value>& masterId) {
  std::size_t count = doc.size(keyPath("pages"));
  std::size_t at = std::min(index.value_or(count), count);
  Value master = masterForNewPage(doc.current(), at, masterId);
  Value page = createPage().with("masterId", master);
  doc.insert(pagePath(at), page);
  return page;
}

std::vector<Value> insertPages(Draft& doc, std::size_t index, std::size_t count,
                               const std::optional<Value>& masterId) {
  // Clamped once, so the run stays together: with 4 pages and index 10, three new pages land at 4,
  // 5 and 6.
  std::size_t at = std::min(index, doc.size(keyPath("pages")));
  // Every page takes the master the first would get, so a run of new pages
  // stays uniform even when the page before it has none.
  Value master = masterForNewPage(doc.current(), at, masterId);
  std::vector<Value> pages;
  for (std::size_t i = 0; i < count; ++i)
    pages.push_back(insertPage(doc, at + i, master));
  return pages;
}

// Returns the id of the new page, or nothing when the index holds no page object. The copy starts
// from createPage, so it has its own identity and only the members set here carry over.
std::optional<std::string> duplicatePage(Draft& doc, std::size_t index) {
  Value page = doc.get(pagePath(index));
  if (!page.isObject()) return std::nullopt;
  auto items = page["items"].elements();
  std::vector<Value> copies = cloneItems(doc, std::vector<Value>(items.begin(), items.end()));
  Value copy = createPage()
                   .with("masterId", page["masterId"])
                   .with("items", Value::array(std::move(copies)))
                   .with("guides", page["guides"].isArray() ? page["guides"] : Value::array())
                   .with("suppressFolio", page["suppressFolio"].isTrue());
  doc.insert(pagePath(index + 1), copy);
  return copy["id"].asString();
}

// Returns false and leaves the draft alone when no index is valid or when every page would go, so
// at least one page remains.
bool deletePages(Draft& doc, std::span<const std::size_t> indexes) {
  std::vector<std::size_t> doomed = validIndexes(indexes, doc.size(keyPath("pages")));
  if (doomed.empty() || doomed.size() >= doc.size(keyPath("pages"))) return false;
  // Ids are gathered and deleteItems runs while the pages are still in place; afterwards the
  // indexes would no longer lead to these items.
  std::vector<std::string> itemIds;
  for (std::size_t index : doomed)
    for (const Value& item : doc.get(childPath(pagePath(index), std::string("items"))).elements())
      itemIds.push_back(item["id"].asString());
  deleteItems(doc, itemIds);
  // Highest index first: removing 1 and then 3 in ascending order would take the page that began
  // at 4.
  for (auto index = doomed.rbegin(); index != doomed.rend(); ++index)
    doc.remove(pagePath(*index));
  return true;
}

void movePage(Draft& doc, std::size_t from, std::size_t to) {
  std::size_t count = doc.size(keyPath("pages"));
  if (from >= count || from == to) return;
  Value page = doc.get(pagePath(from));
  doc.remove(pagePath(from));
  // The target counts in the list without the moved page, so its last slot is count - 1: with 4
  // pages, a target of 9 means 3.
  doc.insert(pagePath(std::min(to, count - 1)), page);
}

void applyMaster(Draft& doc, std::span<const std::size_t> indexes, const Value& masterId) {
  setPageMember(doc, indexes, "masterId", masterId.isString() ? masterId : Value());
}

void setSuppressFolio(Draft& doc, std::span<const std::size_t> indexes, bool value) {
  setPageMember(doc, indexes, "suppressFolio", value);
}

std::size_t padToMultiple(Draft& doc, std::size_t n) {
  std::size_t count = doc.size(keyPath("pages"));
  if (n == 0) return 0;
  // The outer modulo turns a full n into 0: 10 pages with n = 4 lack (4 - 2) % 4 = 2, while 8
  // pages lack 4 % 4 = 0.
  std::size_t missing = (n - count % n) % n;
  if (missing == 0) return 0;
  Value master = count > 0 ? doc.get(childPath(pagePath(count - 1), std::string("masterId")))
                           : masterForNewPage(doc.current(), 0);
  insertPages(doc, count, missing, master);
  return missing;
}

bool wouldFlipSides(const Value& doc, std::size_t index, long long delta) {
  if (!isFacing(doc) || delta % 2 == 0) return false;
  auto count = static_cast<long long>(doc["pages"].size());
  auto at = static_cast<long long>(index);
  // A positive delta inserts at the index, so some page must stand there to be shifted. A negative
  // one removes pages from it, so some page must follow them: of 6 pages, removing index 5 gives 6
  // < 6, which is false.
  return delta > 0 ? at < count : at - delta < count;
}

}  // namespace brisle::model
