/*
 * Builds page and master scenes on demand and keeps them in one map that belongs to a single
 * document and layout. Both lookups first call useFor, which drops the whole map when either
 * identity changes, then return the stored scene or build it. A returned pointer borrows from the
 * map, so it dies at the next call made with another document or layout.
 */
#include "brisle/render/paint_caches.h"

namespace brisle::render {

void SceneCache::useFor(const model::Value& doc, const typeset::DocumentLayout* layout) {
  // Holding the publication keeps its identity from being reused by a later
  // version, so an identity match is always the same publication.
  if (doc_.sameNode(doc) && layout_ == layout) return;
  doc_ = doc;
  layout_ = layout;
  scenes_.clear();
}

const PageScene* SceneCache::page(const model::Value& doc, const typeset::DocumentLayout* layout,
                                  std::size_t pageIndex, bool includeMaster,
                                  const model::AssetStore* assets, bool allPartnerItems) {
  useFor(doc, layout);
  // Pages and masters share the map, so the prefix keeps them apart; page index 3 with its master
  // and without all partner items is "p:3:1:0".
  std::string key = "p:" + std::to_string(pageIndex) + ":" + (includeMaster ? "1" : "0") + ":" +
                    (allPartnerItems ? "1" : "0");
  auto found = scenes_.find(key);
  // An empty optional is a remembered failure: an index past the last page yields null again
  // without a new build.
  if (found != scenes_.end()) return found->second ? &*found->second : nullptr;
  std::optional<PageScene> scene;
  if (pageIndex < doc["pages"].size()) {
    PageSceneOptions options;
    options.availableAssets = assets;
    options.includeMaster = includeMaster;
    options.allPartnerItems = allPartnerItems;
    scene = buildPageScene(doc, layout, pageIndex, options);
  }
  auto& stored = scenes_.emplace(std::move(key), std::move(scene)).first->second;
  return stored ? &*stored : nullptr;
}

const PageScene* SceneCache::master(const model::Value& doc, const typeset::DocumentLayout* layout,
                                    std::string_view masterId, const model::AssetStore* assets) {
  useFor(doc, layout);
  std::string key = "m:" + std::string(masterId);
  auto found = scenes_.find(key);
  if (found != scenes_.end()) return found->second ? &*found->second : nullptr;
  std::optional<PageScene> scene;
  for (const model::Value& master : doc["masters"].elements()) {
    if (master["id"].asStringView() != masterId) continue;
    // buildPageScene works on pages, so the master's items are wrapped as the sole page of a
    // changed copy of the document.
    model::Value page = model::Value::object({{"id", master["id"]},
                                              {"masterId", nullptr},
                                              {"items", master["items"]},
                                              {"guides", master["guides"]}});
    model::Value pseudo = doc.with("pages", model::Value::array({page}));
    PageSceneOptions options;
    options.availableAssets = assets;
    options.includeMaster = false;
    // A lone master has no facing page, so spreads are off even in a facing document.
    options.spreads = false;
    scene = buildPageScene(pseudo, layout, 0, options);
    break;
  }
  auto& stored = scenes_.emplace(std::move(key), std::move(scene)).first->second;
  return stored ? &*stored : nullptr;
}

}  // namespace brisle::render
