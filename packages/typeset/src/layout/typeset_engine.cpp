#include "brisle/typeset/layout/typeset_engine.h"

#include <ctime>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "brisle/model/folio.h"
#include "brisle/model/items.h"
#include "brisle/model/spreads.h"
#include "brisle/model/text_services.h"
#include "brisle/typeset/layout/table_layout.h"
#include "brisle/typeset/wrap/wrap_obstacles.h"
#include "layout/frame_chain.h"
#include "layout/layout_caches.h"
#include "layout/story_inputs.h"

namespace brisle::typeset {
namespace {

// What a master shows where a page would show its number.
constexpr const char* MASTER_PAGE_NUMBER = "#";

struct CollectedFrame {
  model::Value item;
  model::ContainerRef container;
  std::optional<std::size_t> pageIndex;  // on a document page
};

struct CollectedTable {
  model::Value item;
  std::optional<std::size_t> pageIndex;
};

struct Collection {
  std::vector<CollectedFrame> frames;  // walk order
  std::unordered_map<std::string, std::size_t> byId;
  std::vector<CollectedTable> tables;
};

Collection collect(const model::Value& doc) {
  Collection collection;
  for (const model::ContainerRef& container : model::itemLists(doc)) {
    std::optional<std::size_t> pageIndex;
    if (container.kind == model::ContainerKind::Page) pageIndex = container.index;
    model::walkItems(container.items(), [&](const model::Value& item, const model::Value&,
                                            std::size_t, std::span<const model::Value>) {
      const std::string_view type = item["type"].asStringView();
      if (type == "text") {
        const std::string& id = item["id"].asString();
        if (!collection.byId.count(id)) {
          collection.byId.emplace(id, collection.frames.size());
          collection.frames.push_back({item, container, pageIndex});
        }
      } else if (type == "table") {
        collection.tables.push_back({item, pageIndex});
      }
      return false;
    });
  }
  return collection;
}

std::string currentDate(const model::Value& doc,
                        const std::function<std::chrono::system_clock::time_point()>& now) {
  const std::time_t time =
      std::chrono::system_clock::to_time_t(now ? now() : std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&time, &local);
  return model::textServices().numericDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                           doc["meta"]["lang"].asStringView());
}

// Everything one layout pass shares.
class LayoutPass {
 public:
  LayoutPass(const model::Value& doc, LayoutCaches& caches, const HbFontRegistry& registry,
             const TypesetEngineOptions& options)
      : doc_(doc), context_{caches, registry, baselineGrid(doc)} {
    base_.pageCount = std::to_string(doc["pages"].size());
    base_.date = currentDate(doc, options.now);
    base_.title = doc["meta"]["title"].asString();
  }

  DocumentLayout run() {
    const Collection collection = collect(doc_);
    std::unordered_set<std::string> laidOut;
    for (const model::Member& member : doc_["stories"].members()) {
      const std::string& storyId = member.key;
      std::vector<const CollectedFrame*> chain;
      for (const model::Value& id : member.value["frameIds"].elements()) {
        auto found = collection.byId.find(id.asString());
        if (found != collection.byId.end()) chain.push_back(&collection.frames[found->second]);
      }
      if (chain.empty()) continue;
      const CollectedFrame& first = *chain.front();
      std::vector<const CollectedFrame*> kept;
      for (const CollectedFrame* frame : chain) {
        const bool sameKind =
            first.pageIndex ? frame->pageIndex.has_value()
                            : !frame->pageIndex && frame->container.index == first.container.index;
        if (sameKind) kept.push_back(frame);
      }
      for (const CollectedFrame* frame : kept)
        laidOut.insert(frame->item["id"].asString());
      if (first.pageIndex)
        layoutFrames(storyId, kept, std::nullopt, true);
      else
        layoutMasterChain(storyId, kept);
    }
    for (const CollectedFrame& frame : collection.frames) {
      if (laidOut.count(frame.item["id"].asString())) continue;
      const std::string& storyId = frame.item["storyId"].asString();
      const std::vector<const CollectedFrame*> alone{&frame};
      const bool record = !result_.stories.count(storyId);
      layoutFrames(storyId, alone, std::nullopt, record);
    }
    for (const CollectedTable& table : collection.tables)
      layoutTableItem(table);
    return std::move(result_);
  }

 private:
  static std::optional<BaselineGrid> baselineGrid(const model::Value& doc) {
    const model::Value& grid = doc["setup"]["baselineGrid"];
    const double increment = grid["increment"].asNumber();
    if (!grid["enabled"].isTrue() || !(increment > 0)) return std::nullopt;
    return BaselineGrid{grid["start"].asNumber(), increment};
  }

  FieldValues fieldsFor(std::optional<std::size_t> pageIndex) const {
    FieldValues fields = base_;
    fields.pageNumber = pageIndex ? model::folioText(doc_, *pageIndex) : MASTER_PAGE_NUMBER;
    return fields;
  }

  // The story inputs of a story at a scale, computed once per pass.
  const StoryInputs& inputsFor(const std::string& storyId, double scale) {
    KeyBuilder key;
    key.add(std::string_view(storyId)).add(scale);
    auto [entry, inserted] = inputs_.try_emplace(key.take());
    if (inserted)
      entry->second =
          storyInputs(context_.caches, context_.registry, doc_, doc_["stories"][storyId], scale);
    return entry->second;
  }

  void layoutMasterChain(const std::string& storyId,
                         const std::vector<const CollectedFrame*>& chain) {
    layoutFrames(storyId, chain, std::nullopt, true);
    const model::Value& master = chain.front()->container.master;
    const std::string& masterId = master["id"].asString();
    const bool twoSided = master["left"].isObject();
    const auto pages = doc_["pages"].elements();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (pages[p]["masterId"].asStringView() != masterId || !pages[p]["masterId"].isString())
        continue;
      const model::MasterSideKind side = twoSided && model::isLeftPage(doc_, p)
                                             ? model::MasterSideKind::Left
                                             : model::MasterSideKind::Own;
      std::vector<const CollectedFrame*> shown;
      for (const CollectedFrame* frame : chain) {
        if (frame->container.side == side) shown.push_back(frame);
      }
      if (!shown.empty()) layoutFrames(storyId, shown, p, false);
    }
  }

  // Lays out frames as one chain: on their own container, or (with
  // `forPage`) master frames for the page that shows them.
  void layoutFrames(const std::string& storyId, const std::vector<const CollectedFrame*>& chain,
                    std::optional<std::size_t> forPage, bool recordStory) {
    std::vector<ChainFrame> frames;
    for (const CollectedFrame* collected : chain) {
      ChainFrame frame;
      const std::string& id = collected->item["id"].asString();
      frame.frame = collected->item;
      std::optional<std::size_t> page = forPage ? forPage : collected->pageIndex;
      if (page) {
        const std::string& pageId = doc_["pages"][*page]["id"].asString();
        frame.pageId = pageId;
        frame.key = forPage ? frameLayoutKey(id, pageId) : id;
      } else {
        frame.key = id;
      }
      frame.onPage = page.has_value();
      frame.fields = fieldsFor(page);
      frame.obstacles = frameObstacles(doc_, collected->item, collected->container, page);
      frames.push_back(std::move(frame));
    }
    ChainLayout chainLayout;
    if (doc_["stories"].find(storyId) && doc_["stories"][storyId].isObject()) {
      chainLayout = layoutChain(context_, storyId, frames, [&](double scale) -> const StoryInputs& {
        return inputsFor(storyId, scale);
      });
    } else {
      static const StoryInputs NO_TEXT;
      chainLayout = layoutChain(context_, storyId, frames,
                                [](double) -> const StoryInputs& { return NO_TEXT; });
    }
    StoryLayout story;
    story.storyId = storyId;
    story.overflow = chainLayout.overflow;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      story.frameIds.push_back(frames[i].key);
      result_.frames.insert_or_assign(frames[i].key, std::move(chainLayout.frames[i]));
    }
    if (recordStory) result_.stories.insert_or_assign(storyId, std::move(story));
  }

  void layoutTableItem(const CollectedTable& table) {
    const FieldValues fields = fieldsFor(table.pageIndex);
    const std::string& tableId = table.item["id"].asString();
    TableLayout laidOut =
        layoutTable(table.item,
                    [&](const std::string& storyId, double width, std::size_t row,
                        std::size_t col) -> std::optional<FrameLayout> {
                      const model::Value* story = doc_["stories"].find(storyId);
                      if (!story || !story->isObject()) return std::nullopt;
                      return layoutCellText(context_, storyId, cellFrameKey(tableId, row, col),
                                            width, fields, inputsFor(storyId, 1));
                    });
    for (const CellLayout& cell : laidOut.cells) {
      const std::string& storyId = cell.text.storyId;
      if (storyId.empty() || result_.stories.count(storyId)) continue;
      result_.stories.emplace(storyId, StoryLayout{storyId, {cell.text.frameId}, false});
    }
    result_.tables.insert_or_assign(tableId, std::move(laidOut));
  }

  const model::Value& doc_;
  ChainContext context_;
  FieldValues base_;
  std::unordered_map<std::string, StoryInputs> inputs_;
  DocumentLayout result_;
};

void collectLanguages(const model::Value& props, std::set<std::string>& tags) {
  const model::Value& lang = props["lang"];
  if (lang.isString() && !lang.asString().empty()) tags.insert(lang.asString());
}

}  // namespace

TypesetEngine::TypesetEngine(const HbFontRegistry& registry, TypesetEngineOptions options)
    : fonts_(registry), options_(std::move(options)), caches_(std::make_unique<LayoutCaches>()) {}

TypesetEngine::~TypesetEngine() = default;

std::vector<std::string> publicationLanguages(const model::Value& doc) {
  std::set<std::string> tags;
  collectLanguages(doc["meta"], tags);
  for (const model::Member& style : doc["paragraphStyles"].members())
    collectLanguages(style.value["char"], tags);
  for (const model::Member& style : doc["characterStyles"].members())
    collectLanguages(style.value["char"], tags);
  for (const model::Member& story : doc["stories"].members()) {
    for (const model::Value& paragraph : story.value["paragraphs"].elements()) {
      for (const model::Value& run : paragraph["runs"].elements())
        collectLanguages(run["props"], tags);
    }
  }
  return {tags.begin(), tags.end()};
}

void TypesetEngine::prepare(const model::Value& doc,
                            std::function<void(const HyphenationLoadResult&)> done) {
  loadHyphenation(publicationLanguages(doc),
                  [this, done = std::move(done)](const HyphenationLoadResult& result) {
                    clearCache();
                    if (done) done(result);
                  });
}

void TypesetEngine::clearCache() {
  caches_->clear();
}

DocumentLayout TypesetEngine::layout(const model::Value& doc) {
  const auto started = std::chrono::steady_clock::now();
  DocumentLayout result = LayoutPass(doc, *caches_, fonts_, options_).run();
  LayoutStats stats;
  stats.paragraphsShaped = caches_->prepared.misses();
  stats.paragraphCacheHits = caches_->prepared.hits();
  stats.lineCacheHits = caches_->lines.hits();
  stats.lineCacheMisses = caches_->lines.misses();
  stats.compositionMisses = caches_->compose.misses();
  stats.contentMisses = caches_->content.misses();
  caches_->sweep();
  stats.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  lastStats_ = stats;
  return result;
}

DocumentLayout layoutDocument(const model::Value& doc, const HbFontRegistry& registry) {
  TypesetEngine engine(registry);
  return engine.layout(doc);
}

}  // namespace brisle::typeset
