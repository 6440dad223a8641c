// The text formats and the special characters typed into the text being
// edited. Bold, italic and underline toggle the character format of the
// selection (of whole stories for selected frames and tables); the others'
// effects are not part of this build yet, so they are registered in their
// places, with their shortcuts, and stay disabled.

#include "brisle/editor/text_formatting.h"
#include "catalogue_support.h"

namespace brisle::editor::catalogue {

namespace {

// A character format that is on when the whole selection has it.
struct CharToggle {
  const char* id;
  const char* label;
  const char* shortcut;
  const char* property;
  Value on;
  Value off;
};

void addCharToggle(const Context& context, const CharToggle& t) {
  const std::string property = t.property;
  const Value on = t.on;
  const Value off = t.off;
  auto isOn = [property, on](const Editor& editor) {
    return getSelectionFormat(editor)["char"][property] == on;
  };
  context.add(toggle(t.id, t.label, {t.shortcut}, "format/text", text, isOn,
                     [property, on, off, isOn](Editor& editor, const Value&) {
                       setCharProps(editor, Value::object({{property, isOn(editor) ? off : on}}));
                     }));
}

}  // namespace

void registerTextFormatCommands(const Context& context) {
  addCharToggle(context, {"format.bold", "Bold", "Mod+B", "fontWeight", 700, 400});
  addCharToggle(context, {"format.italic", "Italic", "Mod+I", "fontStyle", "italic", "normal"});
  addCharToggle(context, {"format.underline", "Underline", "Mod+U", "underline", true, false});
  addUnavailable(context,
                 {
                     {"format.strikethrough", "Strikethrough", {}, "format/text"},
                     {"format.superscript", "Superscript", {"Mod+Shift+="}, "format/text"},
                     {"format.subscript", "Subscript", {"Mod+="}, "format/text"},
                     {"format.allCaps", "All Caps", {}, "format/text"},
                     {"format.smallCaps", "Small Caps", {}, "format/text"},
                     {"format.growFont", "Increase Font Size", {"Mod+Shift+."}, "format/text"},
                     {"format.shrinkFont", "Decrease Font Size", {"Mod+Shift+,"}, "format/text"},
                     {"format.align.left", "Align Left", {"Mod+L"}, "format/paragraph"},
                     {"format.align.center", "Center", {"Mod+E"}, "format/paragraph"},
                     {"format.align.right", "Align Right", {"Mod+R"}, "format/paragraph"},
                     {"format.align.justify", "Justify", {"Mod+J"}, "format/paragraph"},
                     {"format.ltr", "Left-to-Right Text", {}, "format/paragraph"},
                     {"format.rtl", "Right-to-Left Text", {}, "format/paragraph"},
                     {"format.bullets", "Bullets", {}, "format/paragraph"},
                     {"format.numbering", "Numbering", {}, "format/paragraph"},
                     {"format.dropCap", "Drop Cap", {}, "format/paragraph"},
                 });
}

void registerInsertTextCommands(const Context& context) {
  addUnavailable(context, {
                              {"insert.pageNumber", "Page Number", {}, "insert"},
                              {"insert.pageCount", "Page Count", {}, "insert"},
                              {"insert.date", "Date", {}, "insert"},
                              {"insert.lineBreak", "Line Break", {"Shift+Enter"}, "insert"},
                              {"insert.columnBreak", "Column Break", {"Mod+Enter"}, "insert"},
                              {"insert.frameBreak", "Frame Break", {"Mod+Shift+Enter"}, "insert"},
                              {"insert.nbsp", "Non-breaking Space", {"Mod+Shift+Space"}, "insert"},
                          });
}

}  // namespace brisle::editor::catalogue
