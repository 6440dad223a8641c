/*
 * Works out the file name to propose when a document is saved. saveFileName takes the first source
 * that yields a name: the save target, the editor's file path, the untitled name, the document's
 * title, and last a default from the interface texts. Whatever it picks goes through
 * sanitizeFileName, which replaces path separators and falls back to FALLBACK_FILE_NAME when
 * nothing usable remains. The container extension is added later, by prepareSave.
 */
#include <string_view>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/model/container.h"

namespace brisle::editor {

namespace {

bool isForbidden(char c) {
  return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Cuts at the last dot only, so "a.b.txt" gives "a.b". A name whose only dot comes first, such as
// ".notes", stays whole.
std::string withoutExtension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

}  // namespace

std::string baseName(std::string_view path) {
  // Without a separator the whole path is the name; a path that ends in a separator gives an empty
  // string.
  std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string sanitizeFileName(std::string_view name) {
  // A name of nothing but forbidden characters and spaces would come out as
  // bare underscores, which name nothing either.
  bool meaningful = false;
  for (char c : name)
    meaningful = meaningful || (!isForbidden(c) && !isSpace(c));
  if (!meaningful) return FALLBACK_FILE_NAME;
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    if (isForbidden(name[i])) {
      out.push_back('_');
      // A run of forbidden characters becomes one underscore: "a<>b" gives "a_b".
      while (i < name.size() && isForbidden(name[i]))
        ++i;
    } else {
      out.push_back(name[i++]);
    }
  }
  std::size_t first = 0;
  while (first < out.size() && isSpace(out[first]))
    ++first;
  std::size_t last = out.size();
  while (last > first && isSpace(out[last - 1]))
    --last;
  out = out.substr(first, last - first);
  return out.empty() ? std::string(FALLBACK_FILE_NAME) : out;
}

std::string saveFileName(const Editor& editor, const ApplicationState& state) {
  std::string base;
  std::string last;
  if (state.saveTarget().isObject()) last = state.saveTarget()["name"].asString();
  if (last.empty() && editor.filePath()) last = baseName(*editor.filePath());
  if (!last.empty()) {
    base = last;
    // The extra 1 takes away the dot before the extension.
    if (model::hasContainerExtension(base))
      base = base.substr(0, base.size() - model::CONTAINER_EXTENSION.size() - 1);
  } else if (state.untitledName().isString() && !state.untitledName().asString().empty()) {
    base = withoutExtension(state.untitledName().asString());
  } else if (!editor.doc()["meta"]["title"].asString().empty()) {
    base = editor.doc()["meta"]["title"].asString();
  } else {
    base = t("app.untitled");
  }
  return sanitizeFileName(base);
}

}  // namespace brisle::editor
