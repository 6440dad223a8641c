#pragma once

// What the window shows of the publication: the pages of the active page's
// spread, the zoom that fits them into the window, and which page
// thumbnails are out of date.
//
// Thumbnails are remade only when something they show has changed. The
// publication is immutable and shared between versions, so "changed" is
// cheap to tell: each thumbnail remembers the records it was drawn from
// (the page, the setup, the styles and swatches, the stories it shows, its
// master layer, its place among the pages, the sections and in spreads its
// partner), and is out of date when any of them is another record now.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::editor {

using model::Value;

// The page indexes shown together with the active page, left to right: its
// spread when the view shows two-page spreads, else the page alone.
std::vector<std::size_t> visiblePages(const Value& doc, const Value& view);

// Room left around the pages inside the window, in pixels.
inline constexpr double FIT_MARGIN = 32;
inline constexpr double MIN_ZOOM = 0.05;
inline constexpr double MAX_ZOOM = 8;

// The zoom at which the visible pages fit a window of the given size in
// pixels (side by side, FIT_MARGIN around them), within MIN_ZOOM..MAX_ZOOM.
double fitZoom(const Value& doc, const Value& view, double windowWidth, double windowHeight);

// The records a page's thumbnail is drawn from, compared one by one.
std::vector<Value> thumbnailDependencies(const Value& doc, std::size_t pageIndex);

class PageThumbnails {
 public:
  struct Refresh {
    std::vector<std::string> dropped;  // page ids no longer in the publication
    std::vector<std::size_t> queue;    // page indexes to redraw, the active page first
  };

  // Forgets deleted pages and lists the pages whose thumbnails are out of
  // date (or missing).
  Refresh refresh(const Value& doc, std::size_t activePage);
  // Records that the page's thumbnail now shows this version.
  void rendered(const Value& doc, std::size_t pageIndex);

 private:
  std::map<std::string, std::vector<Value>, std::less<>> drawnFrom_;
};

}  // namespace brisle::editor
