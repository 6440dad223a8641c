// The command catalogue, key dispatch and menus as the shell reaches them:
// module functions over the window's editor. The shell forwards key events
// and menu selections as plain records and does what the answer says
// (prevent the default, open a recent file, run a field's own editing
// command); platform work a command hands over comes back through the
// `perform` callback given at installation.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "brisle/canvas/canvas_controller.h"
#include "brisle/editor/application_state.h"
#include "brisle/editor/commands.h"
#include "brisle/editor/editor.h"
#include "brisle/model/json.h"
#include "core_context.h"

namespace brisle::web {

namespace {

using emscripten::val;
using model::Value;

struct CommandsState {
  std::shared_ptr<editor::CommandHost> host = std::make_shared<editor::CommandHost>();
  std::unique_ptr<editor::CommandDispatcher> dispatcher;
  val perform = val::undefined();
};

CommandsState& commandsState() {
  static CommandsState state;
  return state;
}

Value parse(const std::string& json) {
  return json.empty() ? Value() : model::parseJson(json);
}

std::set<std::string, std::less<>> stringSet(const Value& list) {
  std::set<std::string, std::less<>> out;
  for (const Value& entry : list.elements())
    if (entry.isString()) out.insert(entry.asString());
  return out;
}

editor::DispatchContext dispatchContext(const Value& record) {
  editor::DispatchContext context;
  context.alreadyHandled = record["alreadyHandled"].isTrue();
  context.composing = record["composing"].isTrue();
  context.editableFocus = record["editableFocus"].isTrue();
  context.modalOpen = record["modalOpen"].isTrue();
  context.fileViewOpen = record["fileViewOpen"].isTrue();
  return context;
}

std::vector<std::string> recentPaths() {
  std::vector<std::string> paths;
  if (editor::ApplicationState* app = coreContext().app)
    for (const Value& path : app->get("recent").elements())
      if (path.isString()) paths.push_back(path.asString());
  return paths;
}

// Registers the catalogue on the window's editor. perform(action,
// argumentJson) runs what a command hands to the shell.
bool installCommands(val perform, bool isMac) {
  CoreContext& context = coreContext();
  if (!context.editor) return false;
  CommandsState& state = commandsState();
  state.perform = std::move(perform);
  state.host->perform = [](const std::string& action, const Value& argument) {
    commandsState().perform(action, model::toJson(argument));
  };
  state.host->fit = [](editor::Editor& e, bool widthOnly) {
    if (!canvas::getCanvasController(e)) return false;
    if (widthOnly)
      canvas::fitWidth(e);
    else
      canvas::fitPage(e);
    return true;
  };
  editor::registerCatalogue(*context.editor, state.host, context.app);
  state.dispatcher =
      std::make_unique<editor::CommandDispatcher>(*context.editor, context.app, isMac);
  return true;
}

// The platform actions and dialogs the shell provides; commands that need
// others stay disabled.
void setShellCapabilities(const std::string& actionsJson, const std::string& dialogsJson) {
  CommandsState& state = commandsState();
  state.host->actions = stringSet(parse(actionsJson));
  state.host->dialogs = stringSet(parse(dialogsJson));
  if (coreContext().editor) coreContext().editor->notify();
}

void setViewport(double width, double height) {
  commandsState().host->viewportWidth = width;
  commandsState().host->viewportHeight = height;
}

// {outcome: "ignored" | "platform" | "consumed", commandId, ran}
std::string dispatchKey(const std::string& eventJson, const std::string& contextJson,
                        double nowMs) {
  CommandsState& state = commandsState();
  if (!state.dispatcher) return R"({"outcome":"ignored"})";
  Value event = parse(eventJson);
  editor::KeyEvent key{event["key"].asString(),   event["code"].asString(),
                       event["ctrlKey"].isTrue(), event["metaKey"].isTrue(),
                       event["altKey"].isTrue(),  event["shiftKey"].isTrue()};
  editor::DispatchContext context = dispatchContext(parse(contextJson));
  // A drag, resize or rotation on the canvas owns the keys (Escape cancels
  // it) until it ends.
  if (const canvas::CanvasController* controller =
          canvas::getCanvasController(*coreContext().editor))
    context.alreadyHandled = context.alreadyHandled || controller->gesture() != nullptr;
  editor::KeyDispatch result = state.dispatcher->dispatchKey(key, context, nowMs);
  const char* outcome = result.outcome == editor::KeyOutcome::Consumed         ? "consumed"
                        : result.outcome == editor::KeyOutcome::LeftToPlatform ? "platform"
                                                                               : "ignored";
  return model::toJson(
      Value::object({{"outcome", outcome}, {"commandId", result.commandId}, {"ran", result.ran}}));
}

// {action: "none" | "executed" | "openRecent" | "clearRecent" |
// "fieldEditing" | "disabled", path, fieldCommand}
std::string runMenuItem(const std::string& id, const std::string& contextJson, double nowMs) {
  CommandsState& state = commandsState();
  if (!state.dispatcher) return R"({"action":"none"})";
  editor::MenuRun run =
      state.dispatcher->runMenuItem(id, dispatchContext(parse(contextJson)), nowMs);
  const char* action = "none";
  switch (run.action) {
    case editor::MenuAction::None:
      break;
    case editor::MenuAction::Executed:
      action = "executed";
      break;
    case editor::MenuAction::OpenRecent:
      action = "openRecent";
      break;
    case editor::MenuAction::ClearRecent:
      action = "clearRecent";
      break;
    case editor::MenuAction::FieldEditing:
      action = "fieldEditing";
      break;
    case editor::MenuAction::Disabled:
      action = "disabled";
      break;
  }
  return model::toJson(
      Value::object({{"action", action}, {"path", run.path}, {"fieldCommand", run.fieldCommand}}));
}

std::vector<editor::TopMenu> currentMenus() {
  CommandsState& state = commandsState();
  return editor::buildMenus(*coreContext().editor, state.dispatcher && state.dispatcher->isMac(),
                            recentPaths());
}

// The menu bar the shell draws when the platform has no native menu.
std::string menuModel() {
  if (!coreContext().editor) return "[]";
  return model::toJson(editor::menuModelValue(currentMenus()));
}

// The description for the host's set_app_menu.
std::string nativeMenu() {
  if (!coreContext().editor) return "[]";
  return model::toJson(editor::nativeMenu(currentMenus()));
}

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_commands) {
  emscripten::function("installCommands", &installCommands);
  emscripten::function("setShellCapabilities", &setShellCapabilities);
  emscripten::function("setViewport", &setViewport);
  emscripten::function("dispatchKey", &dispatchKey);
  emscripten::function("runMenuItem", &runMenuItem);
  emscripten::function("menuModel", &menuModel);
  emscripten::function("nativeMenu", &nativeMenu);
}

}  // namespace brisle::web
