/*
 * Carries out page edits: inserting, deleting, duplicating and moving pages, applying masters and
 * toggling page numbers. Each edit goes through Editor::apply with a label and a lambda on the
 * draft, and the commands that add, remove or move pages set the active page only when apply
 * reports a change. insertPagesAt, deletePagesAt and duplicatePageAt may first ask about pages
 * switching sides, and a Cancel returns false before anything is edited. The same three pad a
 * saddle-bound document within the edit itself when the settings ask for it.
 */
#include <algorithm>
#include <set>

#include "brisle/editor/editor.h"
#include "brisle/editor/pages.h"
#include "brisle/model/page_ops.h"
#include "brisle/model/spreads.h"

namespace brisle::editor {

namespace {

bool padsToFour(const Value& doc, const PageSettings& settings) {
  return settings.keepMultipleOf4 && doc["setup"]["binding"].asStringView() == "saddle";
}

// `many` is a prefix that must end in a space: "Insert " with 3 gives "Insert 3 pages", while a
// count of 1 gives `one` unchanged.
std::string countLabel(const char* one, const char* many, std::size_t count) {
  return count == 1 ? std::string(one) : many + std::to_string(count) + " pages";
}

SideFlipQuestion sideFlipQuestion(const char* verb, std::string accept,
                                  std::optional<std::string> extra) {
  return {std::string(verb) + " one page?",
          "Pages after this will switch between left and right.",
          "Mirrored margins, folios and objects placed for a left or right page will end up on "
          "the wrong side.",
          std::move(accept),
          std::move(extra),
          "Cancel"};
}

// Without a callback the answer is Accept, so a caller that passes none gets the edit with no
// question asked.
ConfirmAnswer ask(const Confirm& confirm, const SideFlipQuestion& question) {
  return confirm ? confirm(question) : ConfirmAnswer::Accept;
}

// Needs ascending input without duplicates. {3, 4, 5} passes since 5 - 3 + 1 is 3; {3, 5} fails
// since its span is 3 but its size 2.
bool contiguous(const std::vector<std::size_t>& sorted) {
  return sorted.empty() || sorted.back() - sorted.front() + 1 == sorted.size();
}

}  // namespace

// The saddle rule comes first, so a padded document takes 4 pages at a time even though it may
// have facing pages too.
std::size_t pagesPerInsert(const Value& doc, const PageSettings& settings) {
  if (padsToFour(doc, settings)) return 4;
  return model::isFacing(doc) ? 2 : 1;
}

// An active index past the end counts as the last page. With facing pages the position falls after
// the whole spread, so new pages never split it: active page 1 in spread {1, 2} gives 3.
std::size_t insertPosition(const Value& doc, std::size_t activeIndex) {
  std::size_t count = doc["pages"].size();
  if (count == 0) return 0;
  std::size_t active = std::min(activeIndex, count - 1);
  if (!model::isFacing(doc)) return active + 1;
  std::vector<std::size_t> spread = model::spreadOf(doc, active);
  return *std::max_element(spread.begin(), spread.end()) + 1;
}

// Sorted, because spreadOf is not relied on to list the pages in ascending order.
std::vector<std::size_t> pagesToDelete(const Value& doc, std::size_t activeIndex) {
  std::size_t count = doc["pages"].size();
  if (count == 0) return {};
  std::size_t active = std::min(activeIndex, count - 1);
  if (!model::isFacing(doc)) return {active};
  std::vector<std::size_t> spread = model::spreadOf(doc, active);
  std::sort(spread.begin(), spread.end());
  return spread;
}

// An unknown name counts as Cancel, so a mistyped answer leaves the document as it is.
ConfirmAnswer confirmAnswerFromName(std::string_view name) {
  if (name == "accept") return ConfirmAnswer::Accept;
  if (name == "extra") return ConfirmAnswer::Extra;
  return ConfirmAnswer::Cancel;
}

bool insertPagesAt(Editor& editor, std::size_t index, std::optional<std::size_t> count,
                   const Confirm& confirm, const PageSettings& settings) {
  const Value& doc = editor.doc();
  std::size_t at = std::min(index, doc["pages"].size());
  std::size_t n = count.value_or(pagesPerInsert(doc, settings));
  if (n == 0) return false;
  // Only an odd number of pages can move later pages to the other side, so even counts skip the
  // question. Extra adds one page, turning 1 into an even 2.
  if (n % 2 == 1 && model::wouldFlipSides(doc, at, static_cast<long long>(n))) {
    ConfirmAnswer answer =
        ask(confirm, sideFlipQuestion("Insert", "Insert One Page", "Insert Two Pages"));
    if (answer == ConfirmAnswer::Cancel) return false;
    if (answer == ConfirmAnswer::Extra) ++n;
  }
  bool pad = padsToFour(doc, settings);
  bool changed = editor.apply(countLabel("Insert page", "Insert ", n), [&](model::Draft& d) {
    model::insertPages(d, at, n);
    // Padding runs after the insertion and in the same edit, so it works from the new page count.
    if (pad) model::padToMultiple(d, 4);
  });
  // When pages are added at the end, `at` equals the old page count and names a page only once the
  // edit is done.
  if (changed) editor.setActivePage(static_cast<long long>(at));
  return changed;
}

bool deletePagesAt(Editor& editor, std::span<const std::size_t> indexes, const Confirm& confirm,
                   const PageSettings& settings) {
  const Value& doc = editor.doc();
  std::size_t count = doc["pages"].size();
  // The set drops duplicates and sorts, which contiguous() and front() below depend on. With 6
  // pages, {5, 2, 2, 9} becomes {2, 5}.
  std::set<std::size_t> unique;
  for (std::size_t index : indexes)
    if (index < count) unique.insert(index);
  std::vector<std::size_t> doomed(unique.begin(), unique.end());
  // A document keeps at least one page: a request that covers them all is refused, not cut down.
  if (doomed.empty() || doomed.size() >= count) return false;
  // The size is cast to a signed type before it is negated; negating the unsigned value would wrap
  // to a huge number.
  if (doomed.size() % 2 == 1 && contiguous(doomed) &&
      model::wouldFlipSides(doc, doomed.front(), -static_cast<long long>(doomed.size()))) {
    std::vector<std::size_t> spread = model::spreadOf(doc, doomed.front());
    // The extra choice is offered only when one page of a two-page spread goes, since that is when
    // its partner can go with it.
    bool halfSpread = doomed.size() == 1 && spread.size() == 2;
    std::optional<std::string> extra;
    if (halfSpread) extra = "Delete Both Facing Pages";
    ConfirmAnswer answer = ask(confirm, sideFlipQuestion("Delete", "Delete One Page", extra));
    if (answer == ConfirmAnswer::Cancel) return false;
    if (answer == ConfirmAnswer::Extra && halfSpread) {
      std::sort(spread.begin(), spread.end());
      // The count is tested again because the list has grown from one page to two, which in a
      // two-page document would be all of them.
      if (spread.size() >= count) return false;
      doomed = spread;
    }
  }
  bool pad = padsToFour(doc, settings);
  std::size_t first = doomed.front();
  bool changed =
      editor.apply(countLabel("Delete page", "Delete ", doomed.size()), [&](model::Draft& d) {
        model::deletePages(d, doomed);
        if (pad) model::padToMultiple(d, 4);
      });
  if (changed) editor.setActivePage(static_cast<long long>(first));
  return changed;
}

bool duplicatePageAt(Editor& editor, std::size_t index, const Confirm& confirm,
                     const PageSettings& settings) {
  const Value& doc = editor.doc();
  if (index >= doc["pages"].size()) return false;
  // The copy is treated as one page inserted right after the original, hence index + 1 here and
  // for the active page below.
  if (model::wouldFlipSides(doc, index + 1, 1) &&
      ask(confirm, sideFlipQuestion("Duplicate", "Duplicate Page", std::nullopt)) ==
          ConfirmAnswer::Cancel)
    return false;
  bool pad = padsToFour(doc, settings);
  bool changed = editor.apply("Duplicate page", [&](model::Draft& d) {
    model::duplicatePage(d, index);
    if (pad) model::padToMultiple(d, 4);
  });
  if (changed) editor.setActivePage(static_cast<long long>(index + 1));
  return changed;
}

// Unlike duplicatePageAt, this asks no question and does no padding.
bool duplicateActivePage(Editor& editor) {
  auto active = static_cast<std::size_t>(editor.view()["activePage"].asNumber());
  bool changed =
      editor.apply("Duplicate page", [&](model::Draft& d) { model::duplicatePage(d, active); });
  if (changed) editor.setActivePage(static_cast<long long>(active + 1));
  return changed;
}

bool movePageTo(Editor& editor, std::size_t from, std::size_t to) {
  std::size_t count = editor.doc()["pages"].size();
  if (from >= count) return false;
  bool changed = editor.apply("Move page", [&](model::Draft& d) { model::movePage(d, from, to); });
  // `to` may lie past the end; for the active page it is limited to the last one, so 99 in an
  // 8-page document gives 7.
  if (changed) editor.setActivePage(static_cast<long long>(std::min(to, count - 1)));
  return changed;
}

bool applyMasterTo(Editor& editor, std::span<const std::size_t> indexes, const Value& masterId) {
  return editor.apply("Apply master",
                      [&](model::Draft& d) { model::applyMaster(d, indexes, masterId); });
}

bool toggleSuppressFolio(Editor& editor, std::size_t index) {
  const Value& page = editor.doc()["pages"][index];
  if (!page.isObject()) return false;
  // Worked out before the edit, so the label and the stored value agree. Anything but true counts
  // as a visible number.
  bool suppress = !page["suppressFolio"].isTrue();
  std::size_t indexes[] = {index};
  return editor.apply(suppress ? "Suppress page number" : "Show page number",
                      [&](model::Draft& d) { model::setSuppressFolio(d, indexes, suppress); });
}

}  // namespace brisle::editor
