// The text formats, the paragraph formats and the special characters typed
// into the text being edited. Formats apply to the text selection or, with
// text frames and tables selected, to their whole stories; their toggle
// state is the selection's common format.

#include <array>

#include "brisle/editor/text_editing.h"
#include "brisle/editor/text_formatting.h"
#include "brisle/model/story_ops.h"
#include "brisle/model/text.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

// Ascending order is required: steppedSize takes the first match from either end.
constexpr std::array<double, 24> FONT_SIZE_LADDER = {
    6, 7, 8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 40, 48, 60, 72, 96, 120, 144};
// Stands in as the starting size when the selection's fontSize is not a number, so growing then
// gives 12 and shrinking 10.5.
constexpr double MIXED_FONT_SIZE = 11;

// The same node, or both the same scalar (a null pending format).
bool sameValue(const Value& a, const Value& b) {
  // Nodes are compared by identity, which costs no walk through their contents. An equal copy in
  // another node counts as different and merely causes the format to be worked out again.
  return a.sameNode(b) || (!a.identity() && !b.identity() && a == b);
}

// Building the menus asks every format command for its state, and the
// selection's format costs a walk over every selected run (a whole story
// with a text frame selected), so it is worked out once for each
// publication version, selection and pending format. The memo holds those
// values, so their nodes cannot be reused for other ones meanwhile.
const Value& selectionFormat(const Editor& editor) {
  struct Memo {
    Value doc;
    Value selection;
    Value pending;
    Value format;
    bool valid = false;
  };
  // One entry serves every call, whichever editor asks: a different document, selection or pending
  // format replaces it.
  static Memo memo;
  if (!memo.valid || !sameValue(memo.doc, editor.doc()) ||
      !sameValue(memo.selection, editor.selection()) ||
      !sameValue(memo.pending, editor.pendingFormat())) {
    memo = Memo{editor.doc(), editor.selection(), editor.pendingFormat(),
                getSelectionFormat(editor), true};
  }
  // The reference points into the memo, whose contents the next refresh replaces; charValue and
  // paraValue hand out a Value of their own instead.
  return memo.format;
}

Value charValue(const Editor& editor, std::string_view key) {
  return selectionFormat(editor)["char"][key];
}

Value paraValue(const Editor& editor, std::string_view key) {
  return selectionFormat(editor)["para"][key];
}

// A character toggle: checked when the selection's `key` is `on`.
CommandRecord charToggle(std::string id, std::string label, std::vector<std::string> shortcut,
                         std::string key, Value on, Value off) {
  // The check mark and the action use the same test, so the action switches off just what is shown
  // as on; every other state, a different value included, is switched to `on`.
  return toggle(
      std::move(id), std::move(label), std::move(shortcut), "format/text", text,
      [key, on](const Editor& e) { return charValue(e, key) == on; },
      [key, on, off](Editor& e, const Value&) {
        setCharProps(e, Value::object({{key, charValue(e, key) == on ? off : on}}));
      });
}

// Moves to the nearest ladder size in the given direction, so 13 goes up to 14 or down to 12. Past
// the ends it leaves the ladder: 144 grows to 156, 6 shrinks to 5, and shrinking never goes below
// 1.
double steppedSize(const Editor& editor, int direction) {
  Value size = charValue(editor, "fontSize");
  double current = size.isNumber() ? size.asNumber() : MIXED_FONT_SIZE;
  if (direction > 0) {
    for (double step : FONT_SIZE_LADDER)
      if (step > current) return step;
    return current + 12;
  }
  for (auto it = FONT_SIZE_LADDER.rbegin(); it != FONT_SIZE_LADDER.rend(); ++it)
    if (*it < current) return *it;
  return std::max(1.0, current - 1);
}

// A paragraph toggle between null and `value`.
CommandRecord paragraphToggle(std::string id, std::string label, std::string key, Value value) {
  // On means that the key holds an object, whatever its contents: a drop cap with counts other
  // than the preset's is shown as on and gets removed.
  return toggle(
      std::move(id), std::move(label), {}, "format/paragraph", text,
      [key](const Editor& e) { return paraValue(e, key).isObject(); },
      [key, value](Editor& e, const Value&) {
        setParagraphProps(e,
                          Value::object({{key, paraValue(e, key).isObject() ? Value() : value}}));
      });
}

bool textFrameSelectedOrEditing(const Editor& editor) {
  return editing(editor) || !selectedOfType(editor, "text").empty();
}

// Run formatting and character styles removed from every target range.
void clearFormatting(Editor& editor) {
  // Worked out before the edit opens, so that with nothing to clear no "Clear formatting" edit is
  // made.
  std::vector<FormattingTarget> targets = formattingTargets(editor);
  if (targets.empty()) return;
  editor.apply("Clear formatting", [&](model::Draft& draft) {
    for (const FormattingTarget& target : targets) {
      // Read from the draft in each round: if two targets name the same story, the second must
      // build on the result of the first, which the set below stored. A story fetched once before
      // the loop would bring the removed formatting back.
      Value story = draft.get({"stories", target.storyId});
      model::clearRunFormatting(story, target.from, target.to);
      draft.set({"stories", target.storyId}, story);
    }
  });
}

CommandRecord typing(std::string id, std::string label, std::vector<std::string> shortcut,
                     char32_t character) {
  return command(std::move(id), std::move(label), std::move(shortcut), "insert", editing,
                 [character](Editor& e, const Value&) { insertSpecial(e, character); });
}

CommandRecord field(std::string id, std::string label, model::FieldKind kind) {
  return command(std::move(id), std::move(label), {}, "insert", editing,
                 [kind](Editor& e, const Value&) { insertField(e, kind); });
}

}  // namespace

void registerTextFormatCommands(const Context& context) {
  // Weights from 600 count as bold, so 600 goes to 400 and 500 goes to 700. A weight that is not a
  // number reads as 0 and is made bold.
  context.add(toggle(
      "format.bold", "Bold", {"Mod+B"}, "format/text", text,
      [](const Editor& e) { return charValue(e, "fontWeight").asNumber(0) >= 600; },
      [](Editor& e, const Value&) {
        bool bold = charValue(e, "fontWeight").asNumber(0) >= 600;
        setCharProps(e, Value::object({{"fontWeight", bold ? 400 : 700}}));
      }));
  context.add(charToggle("format.italic", "Italic", {"Mod+I"}, "fontStyle", "italic", "normal"));
  context.add(charToggle("format.underline", "Underline", {"Mod+U"}, "underline", true, false));
  context.add(
      charToggle("format.strikethrough", "Strikethrough", {}, "strikethrough", true, false));
  // Superscript and subscript write the same "position" key, so switching one on replaces the
  // other, and switching it off restores "normal".
  context.add(charToggle("format.superscript", "Superscript", {"Mod+Shift+="}, "position",
                         "superscript", "normal"));
  context.add(
      charToggle("format.subscript", "Subscript", {"Mod+="}, "position", "subscript", "normal"));
  // Both caps commands share one key in the same way: from "smallCaps", All Caps goes straight to
  // "allCaps".
  context.add(charToggle("format.allCaps", "All Caps", {}, "caps", "allCaps", "normal"));
  context.add(charToggle("format.smallCaps", "Small Caps", {}, "caps", "smallCaps", "normal"));
  for (auto [id, label, shortcut, direction] :
       {std::tuple{"format.growFont", "Increase Font Size", "Mod+Shift+.", 1},
        std::tuple{"format.shrinkFont", "Decrease Font Size", "Mod+Shift+,", -1}}) {
    // The lambda needs a variable of its own: C++17 does not allow a structured binding to be
    // captured.
    int by = direction;
    context.add(command(id, label, {shortcut}, "format/text", text, [by](Editor& e, const Value&) {
      setCharProps(e, Value::object({{"fontSize", steppedSize(e, by)}}));
    }));
  }
  for (auto [id, label, shortcut, align] :
       {std::tuple{"format.align.left", "Align Left", "Mod+L", "left"},
        std::tuple{"format.align.center", "Center", "Mod+E", "center"},
        std::tuple{"format.align.right", "Align Right", "Mod+R", "right"},
        std::tuple{"format.align.justify", "Justify", "Mod+J", "justify"}}) {
    std::string value = align;
    context.add(toggle(
        id, label, {shortcut}, "format/paragraph", text,
        [value](const Editor& e) {
          // Text aligned to "start" is shown as left-aligned; running the command then writes the
          // explicit "left".
          const std::string current = paraValue(e, "align").asString();
          return current == value || (value == "left" && current == "start");
        },
        [value](Editor& e, const Value&) {
          setParagraphProps(e, Value::object({{"align", value}}));
        }));
  }
  for (auto [id, label, direction] : {std::tuple{"format.ltr", "Left-to-Right Text", "ltr"},
                                      std::tuple{"format.rtl", "Right-to-Left Text", "rtl"}}) {
    std::string value = direction;
    // These are plain commands without a check mark, so running one again sets the same direction
    // once more rather than undoing it.
    context.add(command(id, label, {}, "format/paragraph", text, [value](Editor& e, const Value&) {
      setParagraphProps(e, Value::object({{"direction", value}}));
    }));
  }
  context.add(paragraphToggle("format.bullets", "Bullets", "list",
                              Value::object({{"type", "bullet"}, {"char", "•"}, {"indent", 14}})));
  context.add(paragraphToggle("format.numbering", "Numbering", "list",
                              Value::object({{"type", "number"},
                                             {"format", "decimal"},
                                             {"prefix", ""},
                                             {"suffix", "."},
                                             {"start", 1},
                                             {"indent", 18}})));
  context.add(paragraphToggle("format.dropCap", "Drop Cap", "dropCap",
                              Value::object({{"lines", 3}, {"chars", 1}})));
}

void registerInsertTextCommands(const Context& context) {
  context.add(field("insert.pageNumber", "Page Number", model::FieldKind::PageNumber));
  context.add(field("insert.pageCount", "Page Count", model::FieldKind::PageCount));
  context.add(field("insert.date", "Date", model::FieldKind::Date));
  // Each break is one Unicode character put in the text: U+2028 is the line separator, U+000B the
  // vertical tab and U+000C the form feed.
  context.add(typing("insert.lineBreak", "Line Break", {"Shift+Enter"}, U'\u2028'));
  context.add(typing("insert.columnBreak", "Column Break", {"Mod+Enter"}, U'\u000B'));
  context.add(typing("insert.frameBreak", "Frame Break", {"Mod+Shift+Enter"}, U'\u000C'));
  context.add(typing("insert.nbsp", "Non-breaking Space", {"Mod+Shift+Space"}, U'\u00A0'));
}

// Returned rather than added to a context, so the caller registers it. Its condition also holds
// with a text frame merely selected.
CommandRecord clearFormattingCommand() {
  return command("format.clearFormatting", "Clear Formatting", {"Mod+Space"}, "format/text",
                 textFrameSelectedOrEditing, [](Editor& e, const Value&) { clearFormatting(e); });
}

}  // namespace brisle::editor::catalogue
