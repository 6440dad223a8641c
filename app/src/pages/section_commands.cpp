/*
 * Saves and removes sections as labelled edits. saveSection validates first and hands back the
 * message when the section is refused.
 */
#include "brisle/editor/editor.h"
#include "brisle/editor/pages.h"
#include "brisle/model/section_ops.h"

namespace brisle::editor {

namespace {

std::string trimmed(std::string_view text) {
  const char* space = " \t\n\r\f\v";
  // Once this finds a character, find_last_not_of must find one too, so the length is sound: "
  // Intro " gives 6 - 2 + 1 = 5.
  std::size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

}  // namespace

SectionResult saveSection(Editor& editor, const Value& section) {
  if (std::optional<std::string> message = model::validateSection(section, editor.doc()))
    return {false, message};
  // Chosen before the edit, because afterwards the section exists either way.
  const char* label =
      model::hasSection(editor.doc(), section["id"]) ? "Edit section" : "Start section";
  Value stored = section.with("name", trimmed(section["name"].asStringView()));
  bool changed = editor.apply(label, [&](model::Draft& d) { model::upsertSection(d, stored); });
  return {changed, std::nullopt};
}

bool removeSectionById(Editor& editor, std::string_view id) {
  return editor.apply("Remove section", [&](model::Draft& d) { model::removeSection(d, id); });
}

}  // namespace brisle::editor
