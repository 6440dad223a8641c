// The application group of the catalogue: files, the clipboard, dialogs,
// the page setup and the window. Most of them need the platform or a dialog
// of the shell and hand their work to it (CommandHost); the rest act on the
// editor directly.

#include <cmath>

#include "brisle/editor/application_state.h"
#include "brisle/editor/pages.h"
#include "brisle/model/draft.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

using model::Value;

// Opened by help.website in the system browser.
constexpr const char* PRODUCT_WEBSITE = "https://brisle.org";

// The viewport size assumed when there is no host or the host reports a size that is not positive.
// Width and height fall back separately, so one known side is still used.
constexpr double DEFAULT_VIEWPORT_WIDTH = 800;
constexpr double DEFAULT_VIEWPORT_HEIGHT = 600;
// Taken off the viewport once per axis, so the fitted page leaves 48 in all across each axis, not
// 48 on each side.
constexpr double FIT_ROOM = 48;

// Narrower than `text`: a selected table is enough for the Font and Paragraph dialogs but not for
// Tabs, which needs a selected text frame or a running text edit.
bool textFrameSelectedOrEditing(const Editor& editor) {
  return editing(editor) || !selectedOfType(editor, "text").empty();
}

// Only a string in editingMasterId counts as editing a master; any other value means ordinary
// pages are shown.
bool notEditingMaster(const Editor& editor) {
  return !editor.view()["editingMasterId"].isString();
}

// The view stores the index as a floating-point number. The fallback 0 stands for the first page,
// and a stored value must not be negative, because converting a negative double to size_t is
// undefined.
std::size_t activePage(const Editor& editor) {
  return static_cast<std::size_t>(editor.view()["activePage"].asNumber(0));
}

// The zoom that fits the page ("page") or its width ("width") into the
// viewport, rounded to 0.001 and kept within 0.05..16.
double fitZoomFor(const Editor& editor, const CommandHost* host, bool widthOnly) {
  double width = host && host->viewportWidth > 0 ? host->viewportWidth : DEFAULT_VIEWPORT_WIDTH;
  double height = host && host->viewportHeight > 0 ? host->viewportHeight : DEFAULT_VIEWPORT_HEIGHT;
  const Value& setup = editor.doc()["setup"];
  double pageWidth = setup["width"].asNumber(0), pageHeight = setup["height"].asNumber(0);
  // Guards the divisions below. The test is written as a negated "greater than zero" so that a NaN
  // size also ends here and yields zoom 1.
  if (!(pageWidth > 0 && pageHeight > 0)) return 1;
  double spread = pageWidth * (editor.view()["spread"].asStringView() == "two-page" ? 2 : 1);
  // Example: with an 800 x 600 viewport and a 500 x 700 page, the width gives 752 / 500 = 1.504
  // and the height 552 / 700 = 0.7886. The smaller wins for the whole page, rounded to 0.789; Page
  // Width keeps 1.504. In two-page view the width gives 752 / 1000 = 0.752, which is then the
  // smaller one.
  double zoom = (width - FIT_ROOM) / spread;
  if (!widthOnly) zoom = std::min(zoom, (height - FIT_ROOM) / pageHeight);
  zoom = std::round(zoom * 1000) / 1000;
  // A viewport narrower than FIT_ROOM makes the quotient negative; the lower bound turns that into
  // 0.05, so the view never receives a zero or negative zoom from here.
  return std::clamp(zoom, 0.05, 16.0);
}

// Counts the pages a delete would take, from the same pagesToDelete call that page.delete runs, so
// the enabled state and the effect agree on the spread.
std::size_t activeSpreadSize(const Editor& editor) {
  return pagesToDelete(editor.doc(), activePage(editor)).size();
}

// The comparison is strict, so a square page counts as portrait.
bool isLandscape(const Editor& editor) {
  const Value& setup = editor.doc()["setup"];
  return setup["width"].asNumber(0) > setup["height"].asNumber(0);
}

}  // namespace

// Whether an entry is enabled is asked of the host at each query, not fixed here. Entries built
// with dialogCommand depend on `draws`, those built with shellAction on `performs`, which is why
// PDF and PNG export open a dialog first while SVG export goes straight to the shell.
void registerFileCommands(const Context& context) {
  context.add(dialogCommand(context, "file.new", "New…", {"Mod+N"}, "file", "new"));
  context.add(shellAction(context, "file.open", "Open…", {"Mod+O"}, "file", "file.open"));
  context.add(shellAction(context, "file.save", "Save", {"Mod+S"}, "file", "file.save"));
  context.add(
      shellAction(context, "file.saveAs", "Save As…", {"Mod+Shift+S"}, "file", "file.saveAs"));
  context.add(dialogCommand(context, "file.exportPdf", "Export PDF…", {"Mod+Shift+E"},
                            "file/export", "exportPdf"));
  context.add(
      shellAction(context, "file.exportSvg", "Export SVG…", {}, "file/export", "file.exportSvg"));
  context.add(
      dialogCommand(context, "file.exportPng", "Export PNG…", {}, "file/export", "exportPng"));
  context.add(shellAction(context, "file.print", "Print…", {"Mod+P"}, "file", "file.print"));
  context.add(
      dialogCommand(context, "file.properties", "Publication Properties…", {}, "file", "docProps"));
  // Copied into locals because the lambdas outlive this call and the context. The shared pointer
  // keeps the host alive; `app` is a plain pointer, so the application state has to outlive the
  // registered commands.
  ApplicationState* app = context.app;
  std::shared_ptr<CommandHost> host = context.host;
  context.add(command(
      "file.importReport", "Import Report…", {}, "file",
      [app, host](const Editor& e) {
        // The host is only asked whether it can draw the dialog. The report itself lives in the
        // application state, so both must be present before it is read.
        if (!app || !host || !host->draws("importReport")) return false;
        const Value& report = app->get("importReport");
        // A report belongs to one publication. After switching to a document with another id, the
        // entry is disabled although the report is still stored.
        return report.isObject() && report["docId"] == e.doc()["id"];
      },
      [app](Editor&, const Value&) {
        // Opens the dialog by writing the "dialog" entry of the application state, not through the
        // host like the other dialogs. It uses `app` directly and so relies on the predicate above
        // having held.
        app->set("dialog", Value::object({{"id", "importReport"}}));
      }));
  context.add(
      shellAction(context, "file.close", "Close Publication", {"Mod+W"}, "file", "file.close"));
}

void registerClipboardAndDialogCommands(const Context& context) {
  // Counts selected ids without asking whether text is being edited, so Cut and Copy stay
  // available during a text edit, where `items` would turn them off.
  auto anythingSelected = [](const Editor& e) { return selectionCount(e) > 0; };
  context.add(shellAction(context, "edit.cut", "Cut", {"Mod+X"}, "edit", "edit.cut", Value(),
                          anythingSelected));
  context.add(shellAction(context, "edit.copy", "Copy", {"Mod+C"}, "edit", "edit.copy", Value(),
                          anythingSelected));
  // Has no selection predicate, as pasting needs no selected item; the host alone decides whether
  // it is enabled.
  context.add(shellAction(context, "edit.paste", "Paste", {"Mod+V"}, "edit", "edit.paste"));
  // Find and Replace open the same dialog, "find"; only the mode passed in the props tells them
  // apart.
  context.add(dialogCommand(context, "edit.find", "Find…", {"Mod+F"}, "edit/find", "find",
                            Value::object({{"mode", "find"}})));
  context.add(dialogCommand(context, "edit.replace", "Replace…", {"Mod+Shift+H"}, "edit/find",
                            "find", Value::object({{"mode", "replace"}})));
  context.add(dialogCommand(context, "edit.goto", "Go to Page…", {"Mod+Alt+G"}, "page", "goto"));
  context.add(
      dialogCommand(context, "app.preferences", "Preferences…", {"Mod+,"}, "tools", "prefs"));
  context.add(dialogCommand(context, "format.fontDialog", "Font…", {"Mod+Shift+F"}, "format/text",
                            "font", Value(), text));
  context.add(dialogCommand(context, "format.paragraphDialog", "Paragraph…", {}, "format/paragraph",
                            "paragraph", Value(), text));
  context.add(dialogCommand(context, "format.tabsDialog", "Tabs…", {}, "format/paragraph", "tabs",
                            Value(), textFrameSelectedOrEditing));
  context.add(clearFormattingCommand());
}

void registerApplicationPageCommands(const Context& context) {
  context.add(dialogCommand(context, "page.setup", "Page Setup…", {}, "page", "pageSetup"));
  // The position is worked out when the command runs, from the page active at that moment.
  context.add(command(
      "page.add", "Insert Page", {"Mod+Shift+N"}, "page", {},
      [](Editor& e, const Value&) { insertPagesAt(e, insertPosition(e.doc(), activePage(e))); }));
  // At least one page must remain. With two pages forming one spread, 2 > 2 fails and the command
  // is disabled; with three pages and a spread of two, 3 > 2 holds.
  context.add(command(
      "page.delete", "Delete Page", {}, "page",
      [](const Editor& e) { return e.doc()["pages"].size() > activeSpreadSize(e); },
      [](Editor& e, const Value&) {
        std::vector<std::size_t> pages = pagesToDelete(e.doc(), activePage(e));
        deletePagesAt(e, pages);
      }));
  context.add(dialogCommand(context, "page.convertBooklet", "Convert to Booklet…", {},
                            "page/booklet", "convertBooklet"));
  context.add(dialogCommand(context, "page.section", "Start Section Here…", {}, "page/booklet",
                            "section", Value(), notEditingMaster));
  // The check mark is read from the active page each time, so it follows the user from page to
  // page. The command is off while a master is edited, since activePage indexes the document's
  // ordinary pages.
  context.add(toggle(
      "page.suppressFolio", "Suppress Page Number", {}, "page/booklet", notEditingMaster,
      [](const Editor& e) { return e.doc()["pages"][activePage(e)]["suppressFolio"].isTrue(); },
      [](Editor& e, const Value&) { toggleSuppressFolio(e, activePage(e)); }));
  // The two toggles are complementary: each compares isLandscape with its own flag, so exactly one
  // is checked for any page size.
  for (auto [id, label, orientation] : {std::tuple{"page.portrait", "Portrait", "portrait"},
                                        std::tuple{"page.landscape", "Landscape", "landscape"}}) {
    // Own copies for the lambdas, which are stored in the registry and run long after this pass of
    // the loop has ended.
    std::string value = orientation;
    bool landscape = value == "landscape";
    context.add(toggle(
        id, label, {}, "page/orientation", {},
        [landscape](const Editor& e) { return isLandscape(e) == landscape; },
        [value](Editor& e, const Value&) { setOrientationOf(e, value); }));
  }
  context.add(command("page.newMaster", "New Master Page", {}, "page/masters", {},
                      [](Editor& e, const Value&) { newMaster(e); }));
}

void registerApplicationViewCommands(const Context& context) {
  std::shared_ptr<CommandHost> host = context.host;
  for (auto [id, label, shortcut, widthOnly] :
       {std::tuple{"view.fitPage", "Whole Page", "Mod+0", false},
        std::tuple{"view.fitWidth", "Page Width", "Mod+Alt+0", true}}) {
    bool width = widthOnly;
    context.add(
        command(id, label, {shortcut}, "view/zoom", {}, [host, width](Editor& e, const Value&) {
          // The host gets the first try. `fit` may be unset, and when it returns true the host has
          // dealt with the zoom and the view is left alone; otherwise the zoom is computed here
          // from the viewport size.
          if (host && host->fit && host->fit(e, width)) return;
          e.setView(Value::object({{"zoom", fitZoomFor(e, host.get(), width)}}));
        }));
  }
  // The settings these toggle belong to the settings record, which this
  // build does not keep yet.
  addUnavailable(context, {{"view.measurement", "Measurement", {"Mod+Alt+M"}, "view/panels"}});
  context.add(dialogCommand(context, "view.rulerGuides", "Ruler Guides…", {}, "view/guides",
                            "guides", Value::object({{"tab", "ruler"}})));
  context.add(dialogCommand(context, "view.gridGuides", "Grid Guides…", {}, "view/guides", "guides",
                            Value::object({{"tab", "grid"}})));
  // These entries have no effect yet, but registering them keeps their labels and places, and F1
  // with the modifier stays reserved for the ribbon.
  addUnavailable(context, {
                              {"view.leftPanel", "Pages Panel", {}, "view/panels"},
                              {"view.rightPanel", "Format Panel", {}, "view/panels"},
                              {"view.ribbon", "Collapse Ribbon", {"Mod+F1"}, "view/panels"},
                              {"view.darkMode", "Dark Theme", {}, "view/panels"},
                          });
  context.add(shellAction(context, "app.commandPalette", "Command Palette…",
                          {"Mod+K", "Mod+Shift+P"}, "help", "app.commandPalette"));
  // The address is only the default argument: shellAction passes on a non-null value given by the
  // caller instead.
  context.add(shellAction(context, "help.website", "Brisle DTP Website", {}, "help", "help.website",
                          Value::object({{"url", PRODUCT_WEBSITE}})));
  context.add(dialogCommand(context, "help.about", "About Brisle DTP", {}, "help", "about"));
}

}  // namespace brisle::editor::catalogue
