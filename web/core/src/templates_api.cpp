// The built-in templates for the New Publication dialog: the list with its
// texts in the interface language, a thumbnail of each template's first
// page, and opening one as a new untitled publication.
//
// A thumbnail is drawn from a publication that is not the window's, so it
// gets its own glyph and picture numbering: the shell replays each with a
// replayer of its own and the window's paint caches stay untouched.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "brisle/editor/application_state.h"
#include "brisle/editor/editor.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/editor/templates.h"
#include "brisle/model/defaults.h"
#include "brisle/model/geometry.h"
#include "brisle/model/json.h"
#include "brisle/render/command_buffer_surface.h"
#include "brisle/render/paint_caches.h"
#include "brisle/render/painter.h"
#include "core_context.h"
#include "import_transfer.h"

namespace brisle::web {

namespace {

using emscripten::val;
using model::Value;

// [{id, name, description, accent}].
std::string templateList() {
  std::vector<Value> list;
  for (const editor::PublicationTemplate& entry : editor::publicationTemplates())
    list.push_back(Value::object({{"id", entry.id},
                                  {"name", editor::t(entry.nameKey)},
                                  {"description", editor::t(entry.descriptionKey)},
                                  {"accent", entry.accent}}));
  return model::toJson(Value::array(std::move(list)));
}

// The first page of the template built for the locale, fitted within
// maxWidth × maxHeight pixels: {width, height, commands}; null without an
// editor or for an unknown id.
val templateThumbnail(const std::string& id, const std::string& locale, double maxWidth,
                      double maxHeight) {
  const editor::PublicationTemplate* entry = editor::findTemplate(id);
  CoreContext& context = coreContext();
  if (!entry || !context.editor || !(maxWidth > 0 && maxHeight > 0)) return val::null();
  editor::Editor preview(context.editor->services(), entry->build(locale));
  const Value& doc = preview.doc();
  const double width = doc["setup"]["width"].asNumber(), height = doc["setup"]["height"].asNumber();
  const double scale = std::min(maxWidth / width, maxHeight / height);

  render::CommandBufferGlyphs glyphs;
  render::CommandBufferPictures pictures;
  render::CommandBufferSurface surface(glyphs, pictures);
  surface.setTransform(model::scaling(scale));
  render::RenderPageOptions options;
  options.doc = &doc;
  options.layout = preview.pageLayout(0).get();
  options.fonts = context.fonts;
  options.placeholders = false;
  render::renderPage(surface, options);

  val out = val::object();
  out.set("width", std::max(1.0, std::round(width * scale)));
  out.set("height", std::max(1.0, std::round(height * scale)));
  out.set("commands", toFloat64Array(surface.commands()));
  out.set("pictures", val::array());
  return out;
}

// Makes `doc` the window's publication as a new, clean, untitled one in
// the units of the settings ("auto" keeps the locale's) and closes the
// dialog.
void startPublication(Value doc, const std::string& units) {
  CoreContext& context = coreContext();
  if (!units.empty() && units != "auto") doc = doc.with("units", units);
  context.editor->replaceDocument(std::move(doc), model::AssetStore(), std::nullopt);
  context.editor->history().markSaved();
  if (context.app)
    context.app->update(
        Value::object({{"saveTarget", nullptr}, {"untitledName", nullptr}, {"dialog", nullptr}}));
}

// False for an unknown id or before the editor exists.
bool openTemplate(const std::string& id, const std::string& locale, const std::string& units) {
  const editor::PublicationTemplate* entry = editor::findTemplate(id);
  if (!entry || !coreContext().editor) return false;
  startPublication(entry->build(locale), units);
  return true;
}

// A blank page of the locale's paper.
bool openBlankPublication(const std::string& locale, const std::string& units) {
  if (!coreContext().editor) return false;
  model::DocumentOptions options;
  options.locale = locale;
  startPublication(model::createDocument(options), units);
  return true;
}

}  // namespace

EMSCRIPTEN_BINDINGS(brisle_templates) {
  emscripten::function("templateList", &templateList);
  emscripten::function("templateThumbnail", &templateThumbnail);
  emscripten::function("openTemplate", &openTemplate);
  emscripten::function("openBlankPublication", &openBlankPublication);
}

}  // namespace brisle::web
