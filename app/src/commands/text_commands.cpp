// The text formats and the special characters typed into the text being
// edited. Their effects are text-editing operations (character and
// paragraph formats of the selection or of whole stories, typing at the
// caret) that this build does not have yet, so they are registered in
// their places, with their shortcuts, and stay disabled.

#include "catalogue_support.h"

namespace brisle::editor::catalogue {

void registerTextFormatCommands(const Context& context) {
  addUnavailable(context,
                 {
                     {"format.bold", "Bold", {"Mod+B"}, "format/text"},
                     {"format.italic", "Italic", {"Mod+I"}, "format/text"},
                     {"format.underline", "Underline", {"Mod+U"}, "format/text"},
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
