#pragma once

// What the bindings of one area (canvas, text, commands, pages, settings)
// need of the window's core without reaching into the EditorCore class of
// core_api.cpp: the editor, the application state and the font registry of
// this module instance (one per window), and a way to add members to the
// state record the shell renders. Each area keeps its bindings in a file of
// its own with its own EMSCRIPTEN_BINDINGS block.

#include <functional>
#include <string>

#include "brisle/model/value.h"

namespace brisle::editor {
class Editor;
class ApplicationState;
}  // namespace brisle::editor

namespace brisle::typeset {
class HbFontRegistry;
}  // namespace brisle::typeset

namespace brisle::web {

struct CoreContext {
  // Null until the shell calls createEditor.
  editor::Editor* editor = nullptr;
  editor::ApplicationState* app = nullptr;
  // Null when the typesetting engine could not start.
  typeset::HbFontRegistry* fonts = nullptr;
};

CoreContext& coreContext();

// A member `name` of the state record, computed when the shell asks for
// the state; sections are added once, at start-up, in any order.
using StateSection = std::function<model::Value(const editor::Editor&)>;
void addStateSection(std::string name, StateSection section);

// Tells the shell's listeners that something it renders changed without a
// new publication version (a canvas overlay, a panel value).
void notifyShell();

}  // namespace brisle::web
