#pragma once

// An ImportEditor over a bare edit session: the first page is active, no
// master is being edited and no text is being edited, so every item import
// places new items on the first page. Batch conversion and tests use it; the
// editor proper implements ImportEditor itself.

#include <cstddef>

#include "brisle/import/frame.h"
#include "brisle/model/edit_session.h"

namespace brisle::import {

class SessionEditor : public ImportEditor {
 public:
  explicit SessionEditor(model::Value doc, std::size_t activePage = 0);

  const model::Value& doc() const override { return session_.doc(); }
  model::AssetStore& assets() override { return assets_; }
  std::string activeContainerId() const override;
  model::Rect activeMarginBox() const override;
  std::optional<std::string> editedTextFrameId() const override { return std::nullopt; }
  // Never called: this editor never edits text.
  void pasteClipboard(const model::Value& payload) override;
  void applyEdit(const std::string& label, const model::ChangeProcedure& procedure,
                 const model::Value& selection) override;

  model::EditSession& session() { return session_; }

 private:
  model::EditSession session_;
  model::AssetStore assets_;
  std::size_t activePage_;
};

// The margin box of a page: x = left margin, y = top margin, width and
// height what the margins leave, at least 1.
model::Rect marginBoxOfPage(const model::Value& doc, std::size_t pageIndex);

}  // namespace brisle::import
