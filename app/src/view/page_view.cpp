/*
 * Works out which pages a view shows, the zoom that fits them in a window, and which page
 * thumbnails need drawing again. A thumbnail is tracked by the list of records it was drawn from:
 * refresh() compares the stored list with a fresh one, and rendered() stores the list once the
 * drawing is done. A page that is never reported as rendered is therefore queued again by the next
 * refresh.
 */
#include "brisle/editor/page_view.h"

#include <algorithm>

#include "brisle/model/spreads.h"

namespace brisle::editor {

namespace {

// The stories shown by text frames and table cells among the items,
// through groups.
void collectStories(const Value& doc, const Value& items, std::vector<Value>& out) {
  const Value& stories = doc["stories"];
  for (const Value& item : items.elements()) {
    std::string_view type = item["type"].asStringView();
    if (type == "group") {
      collectStories(doc, item["children"], out);
    } else if (type == "text") {
      out.push_back(stories[item["storyId"].asStringView()]);
    } else if (type == "table") {
      for (const Value& row : item["cells"].elements())
        for (const Value& cell : row.elements())
          out.push_back(stories[cell["storyId"].asStringView()]);
    }
  }
}

// The same record, or an equal one: an undone edit gives back equal records
// that need no new thumbnail.
bool same(const Value& a, const Value& b) {
  return a.sameNode(b) || a == b;
}

}  // namespace

std::vector<std::size_t> visiblePages(const Value& doc, const Value& view) {
  std::size_t count = doc["pages"].size();
  if (count == 0) return {};
  // Negative numbers are raised to 0 before the cast, as converting them to an unsigned type is
  // undefined. The next line limits the upper end, so page 7 of 3 becomes index 2.
  auto active = static_cast<std::size_t>(std::max(0.0, view["activePage"].asNumber(0)));
  active = std::min(active, count - 1);
  if (view["spread"].asStringView() == "two-page") return model::spreadOf(doc, active);
  return {active};
}

double fitZoom(const Value& doc, const Value& view, double windowWidth, double windowHeight) {
  const Value& setup = doc["setup"];
  double pages = static_cast<double>(std::max<std::size_t>(1, visiblePages(doc, view).size()));
  double width = setup["width"].asNumber(0) * pages;
  double height = setup["height"].asNumber(0);
  // Written as a negated test so that NaN sizes also give a zoom of 1.
  if (!(width > 0 && height > 0)) return 1;
  // The tighter direction wins. A window smaller than its margins gives a negative zoom here,
  // which the clamp raises to MIN_ZOOM.
  double zoom =
      std::min((windowWidth - 2 * FIT_MARGIN) / width, (windowHeight - 2 * FIT_MARGIN) / height);
  return std::clamp(zoom, MIN_ZOOM, MAX_ZOOM);
}

std::vector<Value> thumbnailDependencies(const Value& doc, std::size_t pageIndex) {
  const Value& page = doc["pages"][pageIndex];
  // Lists are compared element by element, so the order must stay fixed. The index and the page
  // count are included, which makes a moved page stale, and every page when one is added or
  // removed.
  std::vector<Value> deps = {page,
                             doc["setup"],
                             doc["paragraphStyles"],
                             doc["characterStyles"],
                             doc["swatches"],
                             Value(static_cast<double>(pageIndex)),
                             Value(static_cast<double>(doc["pages"].size())),
                             doc["sections"]};
  collectStories(doc, page["items"], deps);
  if (std::optional<model::MasterContent> master = model::masterItemsFor(doc, pageIndex)) {
    deps.push_back(master->items);
    collectStories(doc, master->items, deps);
  }
  // The partner page counts as a whole, so an edit there makes this thumbnail stale too.
  if (std::optional<model::SpreadPartner> partner = model::spreadPartner(doc, pageIndex)) {
    const Value& other = doc["pages"][partner->partnerIndex];
    deps.push_back(other);
    collectStories(doc, other["items"], deps);
  }
  return deps;
}

PageThumbnails::Refresh PageThumbnails::refresh(const Value& doc, std::size_t activePage) {
  Refresh refresh;
  std::map<std::string, std::size_t, std::less<>> indexOf;
  const Value& pages = doc["pages"];
  for (std::size_t i = 0; i < pages.size(); ++i)
    indexOf.emplace(pages[i]["id"].asString(), i);
  for (auto entry = drawnFrom_.begin(); entry != drawnFrom_.end();) {
    if (indexOf.count(entry->first)) {
      ++entry;
    } else {
      // The id is copied out before erase() destroys the entry; erase() returns the next one.
      refresh.dropped.push_back(entry->first);
      entry = drawnFrom_.erase(entry);
    }
  }
  auto stale = [&](std::size_t index) {
    auto found = drawnFrom_.find(pages[index]["id"].asStringView());
    if (found == drawnFrom_.end()) return true;
    std::vector<Value> now = thumbnailDependencies(doc, index);
    // The form with both ends also reports lists of different lengths as unequal.
    return !std::equal(now.begin(), now.end(), found->second.begin(), found->second.end(), same);
  };
  // The active page goes first: with four stale pages and page 2 active, the queue is 2, 0, 1, 3.
  if (activePage < pages.size() && stale(activePage)) refresh.queue.push_back(activePage);
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (i != activePage && stale(i)) refresh.queue.push_back(i);
  return refresh;
}

void PageThumbnails::rendered(const Value& doc, std::size_t pageIndex) {
  // The page may have been removed by the time its drawing is reported.
  if (pageIndex >= doc["pages"].size()) return;
  drawnFrom_[doc["pages"][pageIndex]["id"].asString()] = thumbnailDependencies(doc, pageIndex);
}

}  // namespace brisle::editor
