// Built-in faces that arrive after start-up. Fetching every built-in font
// before the editor is ready makes each first start download all of them;
// a new publication needs only the first family of the list (the default
// one). The shell registers that at start-up (registerBundledFonts), then
// the other faces in two groups as their files arrive: the rest of the
// list, then the Chinese, Japanese and Korean faces, which text reaches
// only by fallback and which are more than half of the bytes. Registering
// in list order keeps the family order the list's. Each registration
// changes the registry's version, so the next layout sets again the text
// that needed the new faces; the shell holds commands and exports back
// until every group is in.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "brisle/editor/editor.h"
#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "core_context.h"
#include "import_transfer.h"

namespace brisle::web {
namespace {

using model::Value;

// The files the start-up leaves for later, in registration order, as
// {"soon": [...], "fallback": [...]}.
std::string laterBundledFonts() {
  using typeset::BUNDLED_FONTS;
  const std::size_t fallback = BUNDLED_FONTS.size() - typeset::FALLBACK_FONT_COUNT;
  std::size_t first = 0;
  while (first < fallback && BUNDLED_FONTS[first].family == BUNDLED_FONTS[0].family)
    ++first;
  auto files = [](std::size_t from, std::size_t to) {
    std::vector<Value> list;
    for (std::size_t i = from; i < to; ++i)
      list.emplace_back(std::string(BUNDLED_FONTS[i].file));
    return Value::array(std::move(list));
  };
  return model::toJson(Value::object(
      {{"soon", files(first, fallback)}, {"fallback", files(fallback, BUNDLED_FONTS.size())}}));
}

// Registers one of them: {"faces": count, "families": every family now}
// or {"error": message}.
std::string registerLaterBundledFont(const emscripten::val& bytes) {
  CoreContext& context = coreContext();
  if (!context.fonts) return model::toJson(Value::object({{"error", "no font registry"}}));
  try {
    const auto faces = context.fonts->registerFont(bytesOf(bytes), typeset::FaceSource::Bundled);
    if (context.editor) context.editor->invalidateLayout();
    notifyShell();
    std::vector<Value> families;
    for (const std::string& family : context.fonts->families())
      families.emplace_back(family);
    return model::toJson(Value::object({{"faces", static_cast<double>(faces.size())},
                                        {"families", Value::array(std::move(families))}}));
  } catch (const std::exception& error) {
    return model::toJson(Value::object({{"error", error.what()}}));
  }
}

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_font_loading) {
  emscripten::function("laterBundledFonts", &laterBundledFonts);
  emscripten::function("registerLaterBundledFont", &registerLaterBundledFont);
}

}  // namespace brisle::web
