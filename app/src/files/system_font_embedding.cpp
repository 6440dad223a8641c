/*
 * Adds the system fonts that a document's text is drawn with to a copy of the document, so that
 * the saved file carries them. systemFacesInUse matches each run to a face and lists the system
 * ones. embedSystemFonts fetches their bytes, drops those that are too large or already present,
 * and stores each remaining font under one id in two places: a record in the document's assets and
 * the bytes in the asset store. registerDocumentFonts reads that pair back when the file is
 * opened.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "brisle/editor/document_files.h"
#include "brisle/model/ids.h"
#include "brisle/model/styles.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::editor {

namespace {

typeset::FontStyle faceStyle(model::FontStyle style) {
  return style == model::FontStyle::Italic ? typeset::FontStyle::Italic
                                           : typeset::FontStyle::Normal;
}

// Ids of the system faces the runs of every story are drawn with, in the
// order the runs first need them.
std::vector<std::string> systemFacesInUse(const Value& doc, const typeset::HbFontRegistry& fonts) {
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const auto& story : doc["stories"].members()) {
    for (const Value& paragraph : story.value["paragraphs"].elements()) {
      model::CharProps paragraphChar = model::resolveParagraphCharProps(doc, paragraph);
      for (const Value& run : paragraph["runs"].elements()) {
        model::CharProps props = model::resolveRunProps(doc, paragraphChar, run);
        try {
          const typeset::FaceInfo& face = fonts.match(
              props.fontFamily, static_cast<int>(props.fontWeight), faceStyle(props.fontStyle));
          // Faces from another source, such as those registered from the document itself, are left
          // out, as only system fonts would be lacking in the file.
          if (face.source == typeset::FaceSource::System && seen.insert(face.id).second)
            ids.push_back(face.id);
        } catch (const std::exception&) {
          // Nothing registered: nothing to embed for this run.
        }
      }
    }
  }
  return ids;
}

}  // namespace

PublicationCopy embedSystemFonts(const Value& doc, const model::AssetStore& assets,
                                 const typeset::HbFontRegistry* fonts) {
  if (!fonts) return {doc, assets};
  std::vector<std::string> faceIds = systemFacesInUse(doc, *fonts);
  if (faceIds.empty()) return {doc, assets};

  // Starts from an empty object when the document has no assets, so there is something to add the
  // records to.
  Value assetRecords = doc["assets"].isObject() ? doc["assets"] : Value::object();
  model::AssetStore store = assets;
  std::set<std::string> fontNames;
  for (const auto& member : assetRecords.members())
    if (member.value["kind"].asStringView() == "font")
      fontNames.insert(member.value["name"].asString());

  std::vector<std::span<const std::uint8_t>> embedded;
  for (const std::string& faceId : faceIds) {
    std::span<const std::uint8_t> bytes;
    const typeset::FaceInfo* info = nullptr;
    try {
      info = &fonts->record(faceId).info;
      bytes = fonts->getBytes(faceId);
    } catch (const std::exception&) {
      continue;
    }
    if (bytes.empty() || bytes.size() > MAX_EMBEDDED_FONT_BYTES) continue;
    // Two faces can share the same bytes. The pointer test settles that cheaply; otherwise sizes
    // are compared first, which also keeps std::equal within both spans.
    bool already = std::any_of(embedded.begin(), embedded.end(), [&](auto other) {
      return other.data() == bytes.data() ||
             (other.size() == bytes.size() &&
              std::equal(other.begin(), other.end(), bytes.begin()));
    });
    // Fonts the document already lists are recognised by PostScript name, the value preferred for
    // the name field below, so a font embedded under that name isn't added again.
    if (already || fontNames.count(info->postscriptName)) continue;
    embedded.push_back(bytes);
    std::string id = model::newId("font");
    std::string name = info->postscriptName.empty() ? info->fullName : info->postscriptName;
    assetRecords =
        assetRecords.with(id, Value::object({{"id", id},
                                             {"kind", "font"},
                                             {"mime", info->isCFF ? "font/otf" : "font/ttf"},
                                             {"name", name},
                                             {"byteLength", static_cast<double>(bytes.size())}}));
    store.set(id, model::Bytes(bytes.begin(), bytes.end()));
  }
  // Every face may have been skipped; the document and assets then go back as they came.
  if (embedded.empty()) return {doc, assets};
  return {doc.with("assets", assetRecords), std::move(store)};
}

}  // namespace brisle::editor
