/*
 * Adds the commands that move through and rearrange pages, change the zoom and switch display and
 * snapping flags. The state lives in the editor's view and nothing is cached here: toggles read
 * their check marks from the view when asked, so a change made elsewhere shows up too. Stepping
 * and moving start from the view's active page, and the enabling conditions of the two move
 * commands keep them inside the document.
 */
#include <array>
#include <cmath>

#include "brisle/editor/page_view.h"
#include "brisle/editor/pages.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

using model::Value;

constexpr std::array<double, 16> ZOOM_LADDER = {0.1, 0.25, 0.33, 0.5, 0.66, 0.75, 1,  1.25,
                                                1.5, 2,    3,    4,   6,    8,    12, 16};
// Keeps a zoom that is a rounding error away from a step from landing on that same step: from
// 0.3299999999, zooming in gives 0.5, not 0.33.
constexpr double ZOOM_TOLERANCE = 0.000001;

double nextZoom(double zoom, int direction) {
  if (direction > 0) {
    for (double step : ZOOM_LADDER)
      if (step > zoom + ZOOM_TOLERANCE) return step;
  } else {
    for (auto it = ZOOM_LADDER.rbegin(); it != ZOOM_LADDER.rend(); ++it)
      if (*it < zoom - ZOOM_TOLERANCE) return *it;
  }
  // Beyond the ladder the zoom stays as it is: 16 cannot grow and 0.1 cannot shrink.
  return zoom;
}

std::size_t activePageIndex(const Editor& editor) {
  // A missing page number reads as 0, and negatives are raised to 0 before the cast, because
  // converting a negative double to an unsigned type is undefined.
  return static_cast<std::size_t>(std::max(0.0, editor.view()["activePage"].asNumber(0)));
}

void stepPage(Editor& editor, int direction) {
  // Signed arithmetic makes stepping back from page 0 pass -1 instead of a huge unsigned number.
  editor.setActivePage(static_cast<long long>(activePageIndex(editor)) + direction);
}

void movePage(Editor& editor, int direction) {
  // No range check is made here: at index 0, `from - 1` would wrap to the largest size_t. The
  // condition of page.moveUp rules that out.
  std::size_t from = activePageIndex(editor);
  movePageTo(editor, from, direction < 0 ? from - 1 : from + 1);
}

// Leave master editing, or edit the active page's master (the first
// master when the page has none).
void toggleMasterEditing(Editor& editor) {
  if (editor.view()["editingMasterId"].isString()) {
    leaveMasterEditing(editor);
    return;
  }
  const Value& doc = editor.doc();
  const Value& master = doc["pages"][activePageIndex(editor)]["masterId"];
  // The first master is also tried when editMaster returns false for the page's own; without a
  // first master nothing more happens.
  if (!master.isString() || !editMaster(editor, master.asStringView()))
    if (doc["masters"][0]["id"].isString())
      editMaster(editor, doc["masters"][0]["id"].asStringView());
}

struct FlagRecord {
  const char* id;
  const char* label;
  // Null for a command without a shortcut.
  const char* shortcut;
  const char* flag;
};

}  // namespace

void registerPageCommands(const Context& context) {
  // The application group gives page.add and page.delete their records;
  // these keep the places.
  addUnavailable(context, {
                              {"page.add", "Insert Page", {"Mod+Shift+N"}, "page"},
                              {"page.delete", "Delete Page", {}, "page"},
                          });
  context.add(command("page.duplicate", "Duplicate Page", {}, "page", {},
                      [](Editor& e, const Value&) { duplicateActivePage(e); }));
  context.add(command(
      "page.moveUp", "Move Page Earlier", {}, "page",
      [](const Editor& e) { return activePageIndex(e) > 0; },
      [](Editor& e, const Value&) { movePage(e, -1); }));
  // Adding 1 to the index, rather than taking 1 from the size, keeps the test false when there are
  // no pages, where 0 - 1 would wrap.
  context.add(command(
      "page.moveDown", "Move Page Later", {}, "page",
      [](const Editor& e) { return activePageIndex(e) + 1 < e.doc()["pages"].size(); },
      [](Editor& e, const Value&) { movePage(e, 1); }));
  CommandRecord next = command("page.next", "Next Page", {"PageDown"}, "view", {},
                               [](Editor& e, const Value&) { stepPage(e, 1); });
  // Set before the move below, which hands the record over to the context.
  next.whileEditingText = false;
  context.add(std::move(next));
  CommandRecord previous = command("page.prev", "Previous Page", {"PageUp"}, "view", {},
                                   [](Editor& e, const Value&) { stepPage(e, -1); });
  previous.whileEditingText = false;
  context.add(std::move(previous));
}

void registerViewCommands(const Context& context) {
  for (auto [id, label, shortcut, direction] :
       {std::tuple{"view.zoomIn", "Zoom In", "Mod+=", 1},
        std::tuple{"view.zoomOut", "Zoom Out", "Mod+-", -1}}) {
    int by = direction;
    context.add(command(id, label, {shortcut}, "view", {}, [by](Editor& e, const Value&) {
      e.setView(Value::object({{"zoom", nextZoom(e.view()["zoom"].asNumber(1), by)}}));
    }));
  }
  context.add(
      command("view.actualSize", "Actual Size", {"Mod+1"}, "view", {}, [](Editor& e, const Value&) {
        e.setView(Value::object({{"zoom", 1}}));
      }));

  static const FlagRecord FLAGS[] = {
      {"view.guides", "Guides", nullptr, "showGuides"},
      {"view.margins", "Margins", nullptr, "showMargins"},
      {"view.baselines", "Baseline Guides", nullptr, "showBaselines"},
      {"view.rulers", "Rulers", nullptr, "showRulers"},
      {"view.frameEdges", "Boundaries", nullptr, "showFrameEdges"},
      {"view.specialChars", "Special Characters", "Mod+Shift+Y", "showSpecialChars"},
      {"view.snapGuides", "Snap to Guides", nullptr, "snapToGuides"},
      {"view.grid", "Grid", nullptr, "showGrid"},
      {"view.snapGrid", "Snap to Grid", nullptr, "snapToGrid"},
      {"view.snapBaseline", "Snap to Baseline Grid", nullptr, "snapToBaseline"},
      {"view.textFlow", "Show Text Flow", nullptr, "showTextFlow"},
      {"view.snapObjects", "Snap to Objects", nullptr, "snapToObjects"},
  };
  for (const FlagRecord& record : FLAGS) {
    std::string flag = record.flag;
    std::vector<std::string> shortcut;
    // Constructing a std::string from a null pointer is undefined, so flags without a shortcut
    // keep the empty list.
    if (record.shortcut) shortcut.emplace_back(record.shortcut);
    context.add(toggle(
        record.id, record.label, shortcut, "view", {},
        [flag](const Editor& e) { return e.view()[flag].isTrue(); },
        [flag](Editor& e, const Value&) {
          e.setView(Value::object({{flag, !e.view()[flag].isTrue()}}));
        }));
  }
  context.add(toggle(
      "view.twoPage", "Two-Page Spread", {}, "view", {},
      [](const Editor& e) { return e.view()["spread"].asStringView() == "two-page"; },
      [](Editor& e, const Value&) {
        // Every spread other than "two-page" turns into "two-page".
        bool twoPage = e.view()["spread"].asStringView() == "two-page";
        e.setView(Value::object({{"spread", twoPage ? "single" : "two-page"}}));
      }));
  context.add(toggle(
      "view.masterPage", "Edit Master Page", {"Mod+M"}, "view", {},
      [](const Editor& e) { return e.view()["editingMasterId"].isString(); },
      [](Editor& e, const Value&) { toggleMasterEditing(e); }));
}

}  // namespace brisle::editor::catalogue
