/*
 * Builds an editor with the command catalogue registered and a small document, records what the
 * commands ask of the shell, and offers helpers to select items or to start editing text.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brisle/editor/commands.h"
#include "brisle/editor/editor.h"
#include "brisle/model/draft.h"
#include "brisle/model/insertion.h"
#include "brisle/model/items.h"

namespace brisle::editor::testing {

// A shape and a text frame on the first page; nothing selected.
struct CatalogueFixture {
  CatalogueFixture() {
    host = std::make_shared<CommandHost>();
    // The callback holds the address of this fixture, so the fixture must stay where it was
    // constructed.
    host->perform = [this](const std::string& action, const model::Value&) {
      performed.push_back(action);
    };
    // The host is shared with the commands, so tests can fill its actions and dialogs afterwards.
    registerCatalogue(editor, host, nullptr);
    std::string page = editor.activeContainerId();
    // This becomes the first undo step, and the dispatch tests look for its label.
    editor.apply("Setup", [&](model::Draft& draft) {
      shapeId = model::insertShapeItem(draft, page, model::Value::object({{"kind", "rect"}}));
      frameId = model::insertTextBoxItem(draft, page, "Hello");
    });
  }

  void selectItems(std::vector<std::string> ids) {
    std::vector<model::Value> list(ids.begin(), ids.end());
    editor.select(model::Value::object({{"itemIds", model::Value::array(std::move(list))}}));
  }

  void editFrame() {
    model::Value frame = model::getItem(editor.doc(), frameId);
    // The same point serves as anchor and focus, which makes a caret before the first character
    // with no text selected.
    model::Value start = model::Value::object({{"para", 0}, {"offset", 0}});
    editor.select(
        model::Value::object({{"itemIds", model::Value::array({model::Value(frameId)})},
                              {"text", model::Value::object({{"storyId", frame["storyId"]},
                                                             {"frameId", frameId},
                                                             {"anchor", start},
                                                             {"focus", start}})}}));
  }

  Editor editor{Services{}};
  std::shared_ptr<CommandHost> host;
  std::vector<std::string> performed;
  std::string shapeId;
  std::string frameId;
};

}  // namespace brisle::editor::testing
