/*
 * Wraps a document session so that import code can edit it through the editor interface. Edits
 * pass through applyEdit into the session, while the active page, fixed at construction, tells
 * where imported content goes.
 */
#include "brisle/import/session_editor.h"

#include <algorithm>
#include <stdexcept>

#include "brisle/model/spreads.h"

namespace brisle::import {

SessionEditor::SessionEditor(model::Value doc, std::size_t activePage)
    : session_(std::move(doc)), activePage_(activePage) {}

std::string SessionEditor::activeContainerId() const {
  const model::Value& pages = doc()["pages"];
  // Clamped on each call because the constructor does not check the page: with 3 pages, an active
  // page of 7 gives index 2.
  const std::size_t index = std::min(activePage_, pages.empty() ? 0 : pages.size() - 1);
  return pages[index]["id"].asString();
}

model::Rect SessionEditor::activeMarginBox() const {
  const std::size_t pageCount = doc()["pages"].size();
  return marginBoxOfPage(doc(), std::min(activePage_, pageCount == 0 ? 0 : pageCount - 1));
}

void SessionEditor::pasteClipboard(const model::Value&) {
  throw std::logic_error("SessionEditor never edits text");
}

void SessionEditor::applyEdit(const std::string& label, const model::ChangeProcedure& procedure,
                              const model::Value& selection) {
  model::EditOptions options;
  options.selectionAfter = selection;
  session_.apply(label, procedure, options);
}

model::Rect marginBoxOfPage(const model::Value& doc, std::size_t pageIndex) {
  const model::PageMargins margins = model::pageMargins(doc, pageIndex);
  const double width = doc["setup"]["width"].asNumber();
  const double height = doc["setup"]["height"].asNumber();
  // Margins wider than the page still leave a box of at least 1: width 100 with margins 60 and 50
  // gives 1, not -10.
  return model::Rect{margins.left, margins.top, std::max(1.0, width - margins.left - margins.right),
                     std::max(1.0, height - margins.top - margins.bottom)};
}

}  // namespace brisle::import
