/*
 * Checks which pages a view shows, the zoom that fits them into a window and which page thumbnails
 * need drawing again. The first two are computed from a document and a view value, and with()
 * gives a changed view for one call. The thumbnails keep state between calls: refresh returns the
 * queue, rendered marks a page as drawn, and each edit in that test builds on the one before.
 */
#include "brisle/editor/page_view.h"

#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"

namespace brisle::editor {
namespace {

using Indexes = std::vector<std::size_t>;

model::DocumentOptions pages(int count, bool facing = false) {
  model::DocumentOptions options;
  options.pageCount = count;
  options.facingPages = facing;
  options.width = 612;
  options.height = 792;
  return options;
}

TEST(PageView, VisiblePagesFollowTheSpreadSetting) {
  Value doc = model::createDocument(pages(4, true));
  Value view = defaultView(doc);
  // Page indexes start at 0. Pages 1 and 2 face each other, and an active page past the end is
  // taken as the last, so 99 shows index 3.
  EXPECT_EQ(visiblePages(doc, view), Indexes{0});  // the first page stands alone
  view = view.with("activePage", 2);
  EXPECT_EQ(visiblePages(doc, view), (Indexes{1, 2}));
  EXPECT_EQ(visiblePages(doc, view.with("spread", "single")), Indexes{2});
  EXPECT_EQ(visiblePages(doc, view.with("activePage", 99)), Indexes{3});
}

TEST(PageView, FitZoomLeavesTheMarginAroundThePages) {
  Value doc = model::createDocument(pages(3, true));  // 612 × 792 pt
  Value view = defaultView(doc);
  // The smaller ratio wins: the width would allow (1000 − 64) / 612, about 1.53. In the next case
  // the width decides, (1288 − 64) / (2 × 612) = 1. A 10 pt window is smaller than the margin, so
  // the lower limit applies.
  EXPECT_DOUBLE_EQ(fitZoom(doc, view, 1000, 856), 1);  // height decides: (856 − 64) / 792
  EXPECT_DOUBLE_EQ(fitZoom(doc, view.with("activePage", 1), 1288, 2000), 1);  // two pages wide
  EXPECT_DOUBLE_EQ(fitZoom(doc, view, 10, 10), MIN_ZOOM);
}

TEST(PageThumbnails, OnlyChangedPagesAreQueuedActiveFirst) {
  Editor editor(Services{}, model::createDocument(pages(3)));
  PageThumbnails thumbnails;
  PageThumbnails::Refresh first = thumbnails.refresh(editor.doc(), 1);
  // The active page comes first and the others follow in page order.
  EXPECT_EQ(first.queue, (Indexes{1, 0, 2}));
  for (std::size_t i = 0; i < 3; ++i)
    thumbnails.rendered(editor.doc(), i);
  EXPECT_TRUE(thumbnails.refresh(editor.doc(), 1).queue.empty());

  // A new item on page 3 makes only page 3 stale.
  editor.apply("Add", [](model::Draft& draft) {
    draft.set({std::string("pages"), std::size_t{2}, std::string("items")},
              model::parseJson(R"([{"id":"shape_a","type":"shape","x":0,"y":0,"width":5,
                                   "height":5}])"));
  });
  EXPECT_EQ(thumbnails.refresh(editor.doc(), 0).queue, Indexes{2});
  thumbnails.rendered(editor.doc(), 2);
  // Undo changes the page again, so the thumbnail just drawn with the shape is stale too.
  editor.undo();
  EXPECT_EQ(thumbnails.refresh(editor.doc(), 0).queue, Indexes{2});
  thumbnails.rendered(editor.doc(), 2);

  // A deleted page is dropped; the others show another page count, and the
  // last one moved.
  std::string secondId = editor.doc()["pages"][1]["id"].asString();
  editor.apply("Delete", [](model::Draft& draft) {
    draft.remove({std::string("pages"), std::size_t{1}});
  });
  // The dropped page is named by its id, read before the deletion, because index 1 now belongs to
  // the former third page.
  PageThumbnails::Refresh after = thumbnails.refresh(editor.doc(), 0);
  EXPECT_EQ(after.dropped, std::vector<std::string>{secondId});
  EXPECT_EQ(after.queue, (Indexes{0, 1}));
}

}  // namespace
}  // namespace brisle::editor
