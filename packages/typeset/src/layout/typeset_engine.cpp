/*
 * Lays out a document as a list of planned tasks, one per chain of frames or table, so that a
 * caller can ask for single pages or for all that remains. For each page the plan holds the tasks
 * it needs and how far each chain must run. Frames and tables move to a shared DocumentLayout
 * after each step, while story layouts follow only when every task is done. The engine owns the
 * caches that its passes share, so it must outlive any IncrementalLayout it starts. A completed
 * pass is dropped, and further calls then do nothing.
 */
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

// A text frame with the item list that holds it. pageIndex stays empty when that list is not a
// document page, and much of the planning turns on this.
struct CollectedFrame {
  model::Value item;
  model::ContainerRef container;
  std::optional<std::size_t> pageIndex;  // on a document page
};

struct CollectedTable {
  model::Value item;
  std::optional<std::size_t> pageIndex;
};

// Tasks keep pointers into frames and tables, so neither vector may change once Pass::plan() has
// run. byId gives a frame's position in frames.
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
        // The first frame with an id wins; a later one with the same id is left out, so each id
        // has one entry in both containers.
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

// Takes the time from the given clock, or from the system clock when none is set, and reads it as
// local time. std::tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 is
// passed on as year 2000, month 1.
std::string currentDate(const model::Value& doc,
                        const std::function<std::chrono::system_clock::time_point()>& now) {
  const std::time_t time =
      std::chrono::system_clock::to_time_t(now ? now() : std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&time, &local);
  return model::textServices().numericDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                           doc["meta"]["lang"].asStringView());
}

// One unit of a pass: a chain (a story through its frames, a master chain
// on its master or for one page, a frame alone) or a table.
struct LayoutTask {
  std::string storyId;
  std::vector<const CollectedFrame*> frames;  // empty for a table
  std::optional<std::size_t> forPage;         // master frames laid out for this page
  // At most one task records a given story; the copies of a master chain made for single pages
  // leave it false.
  bool recordStory = false;
  const CollectedTable* table = nullptr;
  std::vector<StoryLayout> cellStories;  // a table's cell stories, in cell order
  // Kept between calls of runTask(), so that a chain stopped after some frames goes on from there.
  std::unique_ptr<ChainFlow> flow;       // made when first needed
  bool done = false;
};

// What a page needs: a task, and how many of its frames.
struct TaskNeed {
  std::size_t task = 0;
  std::size_t frames = 0;
};

}  // namespace

// Everything one layout pass shares. The tasks are planned in the order of a
// whole pass and may run in any order: a frame key or table written by
// several tasks keeps what the latest of them (in plan order) wrote, as a
// pass in one go would leave it.
class IncrementalLayout::Pass {
 public:
  // plan() comes last because it points into collection_ and writes to needs_, which must already
  // have one slot per page.
  Pass(const model::Value& doc, LayoutCaches& caches, const HbFontRegistry& registry,
       const TypesetEngineOptions& options)
      : doc_(doc),
        context_{caches, registry, baselineGridOf(doc)},
        collection_(collect(doc)),
        needs_(doc["pages"].size()) {
    base_.pageCount = std::to_string(doc["pages"].size());
    base_.date = currentDate(doc, options.now);
    base_.title = doc["meta"]["title"].asString();
    plan();
  }

  DocumentLayout& result() { return result_; }
  bool done() const { return remaining_ == 0; }
  std::size_t pageCount() const { return needs_.size(); }

  // Runs each chain only up to the page's last frame in it. Frames of other pages that come
  // earlier in the chain are laid out on the way. An index past the last page is ignored.
  void layoutPage(std::size_t pageIndex) {
    if (pageIndex >= needs_.size()) return;
    for (const TaskNeed& need : needs_[pageIndex])
      runTask(need.task, need.frames);
  }

  // Completes the tasks in plan order. Those already done return at once, half-run chains
  // continue, and the largest size_t stands for all frames.
  void finish() {
    for (std::size_t t = 0; t < tasks_.size(); ++t)
      runTask(t, static_cast<std::size_t>(-1));
  }

 private:
  // The tasks of a whole pass, in its order, and what each page needs.
  void plan() {
    // laidOut holds the frames that got a place in a chain, and recorded the stories that have a
    // task to record them. The loop over single frames below reads both.
    std::unordered_set<std::string> laidOut;
    std::unordered_set<std::string> recorded;
    for (const model::Member& member : doc_["stories"].members()) {
      const std::string& storyId = member.key;
      std::vector<const CollectedFrame*> chain;
      for (const model::Value& id : member.value["frameIds"].elements()) {
        auto found = collection_.byId.find(id.asString());
        if (found != collection_.byId.end()) chain.push_back(&collection_.frames[found->second]);
      }
      if (chain.empty()) continue;
      const CollectedFrame& first = *chain.front();
      std::vector<const CollectedFrame*> kept;
      for (const CollectedFrame* frame : chain) {
        // The first frame decides what the chain keeps: frames on any page if it is on a page,
        // otherwise only frames off the pages with the same container index. A dropped frame does
        // not enter laidOut, so it is laid out alone further down.
        const bool sameKind =
            first.pageIndex ? frame->pageIndex.has_value()
                            : !frame->pageIndex && frame->container.index == first.container.index;
        if (sameKind) kept.push_back(frame);
      }
      for (const CollectedFrame* frame : kept)
        laidOut.insert(frame->item["id"].asString());
      recorded.insert(storyId);
      addChain(storyId, kept, std::nullopt, true);
      // The chain just added shows the master itself. Each page that uses the master gets a chain
      // of its own, because the page number and the obstacles depend on the page.
      if (!first.pageIndex) planMasterPages(storyId, kept);
    }
    for (const CollectedFrame& frame : collection_.frames) {
      if (laidOut.count(frame.item["id"].asString())) continue;
      const std::string& storyId = frame.item["storyId"].asString();
      // The insertion succeeds only for the first lone frame of a story that no chain records, so
      // later frames of that story do not replace its story layout.
      addChain(storyId, {&frame}, std::nullopt, recorded.insert(storyId).second);
    }
    for (const CollectedTable& table : collection_.tables) {
      LayoutTask task;
      task.table = &table;
      // A table that is not on a document page enters no page's needs and waits for finish().
      if (table.pageIndex) needs_[*table.pageIndex].push_back({tasks_.size(), 1});
      tasks_.push_back(std::move(task));
    }
    remaining_ = tasks_.size();
  }

  void planMasterPages(const std::string& storyId,
                       const std::vector<const CollectedFrame*>& chain) {
    const model::Value& master = chain.front()->container.master;
    const std::string& masterId = master["id"].asString();
    const bool twoSided = master["left"].isObject();
    const auto pages = doc_["pages"].elements();
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // The isString() test keeps a page whose masterId is not a string from matching a master
      // whose id is empty.
      if (pages[p]["masterId"].asStringView() != masterId || !pages[p]["masterId"].isString())
        continue;
      // Left is chosen only when the master has a left side and the page is a left page. Frames of
      // the other side are skipped, so the text flows only through the frames this page shows.
      const model::MasterSideKind side = twoSided && model::isLeftPage(doc_, p)
                                             ? model::MasterSideKind::Left
                                             : model::MasterSideKind::Own;
      std::vector<const CollectedFrame*> shown;
      for (const CollectedFrame* frame : chain) {
        if (frame->container.side == side) shown.push_back(frame);
      }
      if (!shown.empty()) addChain(storyId, shown, p, false);
    }
  }

  void addChain(const std::string& storyId, std::vector<const CollectedFrame*> frames,
                std::optional<std::size_t> forPage, bool recordStory) {
    // The position the task will take when it is pushed at the end; needs_ refers to it before the
    // task exists.
    const std::size_t index = tasks_.size();
    // The pages whose scenes read the frames: their own page, the page a
    // master chain is laid out for, or every page that uses the master.
    std::map<std::size_t, std::size_t> framesFor;
    // f only rises, so each page ends up with the position of its last frame in the chain. Frames
    // on pages 0, 1 and 0 give page 0 a count of 3 and page 1 a count of 2, since text reaches a
    // frame only through those before it.
    for (std::size_t f = 0; f < frames.size(); ++f) {
      const CollectedFrame& frame = *frames[f];
      if (forPage) {
        framesFor[*forPage] = f + 1;
      } else if (frame.pageIndex) {
        framesFor[*frame.pageIndex] = f + 1;
      } else {
        const std::string& masterId = frame.container.master["id"].asString();
        for (std::size_t p : pagesOfMaster(masterId))
          framesFor[p] = f + 1;
      }
    }
    for (const auto& [page, count] : framesFor)
      needs_[page].push_back({index, count});
    LayoutTask task;
    task.storyId = storyId;
    task.frames = std::move(frames);
    task.forPage = forPage;
    task.recordStory = recordStory;
    tasks_.push_back(std::move(task));
  }

  const std::vector<std::size_t>& pagesOfMaster(const std::string& masterId) {
    // The pages are searched once per master. An empty list is remembered too, so a master that no
    // page uses is not searched for again.
    auto [entry, inserted] = masterPages_.try_emplace(masterId);
    if (inserted) {
      const auto pages = doc_["pages"].elements();
      for (std::size_t p = 0; p < pages.size(); ++p) {
        if (pages[p]["masterId"].isString() && pages[p]["masterId"].asStringView() == masterId)
          entry->second.push_back(p);
      }
    }
    return entry->second;
  }

  FieldValues fieldsFor(std::optional<std::size_t> pageIndex) const {
    FieldValues fields = base_;
    fields.pageNumber = pageIndex ? model::folioText(doc_, *pageIndex) : MASTER_PAGE_NUMBER;
    return fields;
  }

  // The story inputs of a story at a scale, computed once per pass.
  const StoryInputs& inputsFor(const std::string& storyId, double scale) {
    // The scale is part of the key, so one story at two scales has two entries. The unique_ptr
    // keeps each StoryInputs in place, so references handed out stay valid while the map grows.
    KeyBuilder key;
    key.add(std::string_view(storyId)).add(scale);
    auto [entry, inserted] = inputs_.try_emplace(key.take());
    if (inserted)
      entry->second = std::make_unique<StoryInputs>(context_.caches, context_.registry, doc_,
                                                    doc_["stories"][storyId], scale);
    return *entry->second;
  }

  // Advances a chain to its first `frames` frames, or lays out a table in one go, whatever the
  // count. Finished frames are stored even if the chain must go on later, but the story layout
  // waits for the chain's end, when its overflow is settled.
  void runTask(std::size_t index, std::size_t frames) {
    LayoutTask& task = tasks_[index];
    if (task.done) return;
    if (task.table) {
      layoutTableItem(index, *task.table);
    } else {
      if (!task.flow) task.flow = startChain(task);
      for (auto& [f, frame] : task.flow->advance(frames))
        store(result_.frames, frameWriters_, task.flow->frames()[f].key, std::move(frame), index);
      if (!task.flow->done()) return;
      if (task.recordStory) {
        StoryLayout story;
        story.storyId = task.storyId;
        story.overflow = task.flow->overflow();
        for (const ChainFrame& frame : task.flow->frames())
          story.frameIds.push_back(frame.key);
        result_.stories.insert_or_assign(task.storyId, std::move(story));
      }
      task.flow.reset();
    }
    task.done = true;
    // Whichever task ends last adds the cell stories, because only then has every chain recorded
    // its own story.
    if (--remaining_ == 0) addCellStories();
  }

  std::unique_ptr<ChainFlow> startChain(const LayoutTask& task) {
    std::vector<ChainFrame> frames;
    for (const CollectedFrame* collected : task.frames) {
      ChainFrame frame;
      const std::string& id = collected->item["id"].asString();
      frame.frame = collected->item;
      // The page a master chain is laid out for goes before the frame's own page. It settles the
      // key, the field values and the obstacles. With forPage the key joins frame id and page id,
      // so one master frame can have a layout for the master and another for each page.
      std::optional<std::size_t> page = task.forPage ? task.forPage : collected->pageIndex;
      if (page) {
        const std::string& pageId = doc_["pages"][*page]["id"].asString();
        frame.pageId = pageId;
        frame.key = task.forPage ? frameLayoutKey(id, pageId) : id;
      } else {
        frame.key = id;
      }
      frame.onPage = page.has_value();
      frame.fields = fieldsFor(page);
      frame.obstacles = frameObstacles(doc_, collected->item, collected->container, page);
      frames.push_back(std::move(frame));
    }
    const std::string& storyId = task.storyId;
    StoryInputsAt inputs;
    if (doc_["stories"].find(storyId) && doc_["stories"][storyId].isObject()) {
      // The story id is captured by copy because the function moves into a ChainFlow that outlives
      // this call. The captured pass owns that flow through its task.
      inputs = [this, storyId](double scale) -> const StoryInputs& {
        return inputsFor(storyId, scale);
      };
    } else {
      // Static because the function returns a reference. A story that is absent or not an object
      // gets this shared default value instead of an entry in inputs_.
      static const StoryInputs NO_TEXT;
      inputs = [](double) -> const StoryInputs& { return NO_TEXT; };
    }
    return std::make_unique<ChainFlow>(context_, storyId, std::move(frames), std::move(inputs));
  }

  // Keeps what the latest task in plan order wrote under a key.
  template <typename Value>
  static void store(LayoutMap<Value>& map, std::unordered_map<std::string, std::size_t>& writers,
                    const std::string& key, Value value, std::size_t task) {
    // If task 5 wrote a key and task 2 runs afterwards, the value of task 2 is dropped; in the
    // opposite order task 5 replaces it. The writers are kept when publish() empties the map, so
    // the rule also covers results already handed over.
    auto [writer, fresh] = writers.try_emplace(key, task);
    if (!fresh) {
      if (writer->second > task) return;
      writer->second = task;
    }
    map.insert_or_assign(key, std::move(value));
  }

  // Lays out the table with its cell texts at scale 1. A cell whose story is absent or not an
  // object gets no text.
  void layoutTableItem(std::size_t index, const CollectedTable& table) {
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
    // This must read the cells before laidOut is moved away below. The stories wait in the task,
    // since a chain that runs later may still record the same story.
    for (const CellLayout& cell : laidOut.cells) {
      if (!cell.text.storyId.empty())
        tasks_[index].cellStories.push_back({cell.text.storyId, {cell.text.frameId}, false});
    }
    store(result_.tables, tableWriters_, tableId, std::move(laidOut), index);
  }

  // Cell stories without a story layout of their own get one once every
  // chain has recorded its story, table by table in plan order, as a pass
  // in one go gives them.
  void addCellStories() {
    for (LayoutTask& task : tasks_) {
      // try_emplace leaves a story that a chain or an earlier table has already given untouched.
      for (StoryLayout& story : task.cellStories)
        result_.stories.try_emplace(story.storyId, std::move(story));
      task.cellStories.clear();
    }
  }

  // Held by value, not as a reference to the caller's argument, since the pass goes on working
  // between calls.
  const model::Value doc_;
  ChainContext context_;
  FieldValues base_;
  Collection collection_;
  std::vector<LayoutTask> tasks_;
  std::vector<std::vector<TaskNeed>> needs_;  // per page
  std::unordered_map<std::string, std::vector<std::size_t>> masterPages_;
  std::unordered_map<std::string, std::size_t> frameWriters_;
  std::unordered_map<std::string, std::size_t> tableWriters_;
  std::size_t remaining_ = 0;
  std::unordered_map<std::string, std::unique_ptr<StoryInputs>> inputs_;
  DocumentLayout result_;
};

namespace {

void collectLanguages(const model::Value& props, std::set<std::string>& tags) {
  const model::Value& lang = props["lang"];
  if (lang.isString() && !lang.asString().empty()) tags.insert(lang.asString());
}

}  // namespace

TypesetEngine::TypesetEngine(const HbFontRegistry& registry, TypesetEngineOptions options)
    : fonts_(registry), options_(std::move(options)), caches_(std::make_unique<LayoutCaches>()) {}

TypesetEngine::~TypesetEngine() = default;

// Gathers the tags from the metadata, the styles and the text runs. The set makes the result
// sorted and free of duplicates; a language that is empty or not a string is skipped.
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

// The callback holds a plain pointer to the engine, which must therefore live until loading ends.
// The caches are emptied before `done` runs, so a layout started from it does not reuse results
// from before the load.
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

IncrementalLayout::IncrementalLayout(const model::Value& doc, LayoutCaches& caches,
                                     const HbFontRegistry& registry,
                                     const TypesetEngineOptions& options,
                                     std::function<void(const LayoutStats&)> finished)
    : caches_(caches), result_(std::make_shared<DocumentLayout>()), finished_(std::move(finished)) {
  // Started before the pass is made, so that collecting and planning count towards the total time.
  Timing timing(*this);
  pass_ = std::make_unique<Pass>(doc, caches, registry, options);
  // A document without frames and tables has no tasks, so `finished` may be called from inside
  // this constructor.
  if (pass_->done()) complete(&timing);
}

IncrementalLayout::~IncrementalLayout() = default;

IncrementalLayout::Timing::Timing(IncrementalLayout& layout)
    : layout_(layout), started_(std::chrono::steady_clock::now()) {}

// Adds only the span of this call, so the time a caller spends between steps is not counted.
IncrementalLayout::Timing::~Timing() {
  layout_.ms_ += elapsed();
}

double IncrementalLayout::Timing::elapsed() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
      .count();
}

void IncrementalLayout::layoutPage(std::size_t pageIndex) {
  if (!pass_) return;
  Timing timing(*this);
  pass_->layoutPage(pageIndex);
  if (pass_->done())
    complete(&timing);
  else
    publish();
}

// Returns whether work remains. After the last page, one more call finishes what no page needed.
// Calling layoutPage() directly does not move nextPage_; tasks it completed are simply skipped
// when their page comes up.
bool IncrementalLayout::layoutNextPage() {
  if (!pass_) return false;
  if (nextPage_ >= pass_->pageCount()) {
    finish();
    return false;
  }
  layoutPage(nextPage_++);
  return !done();
}

void IncrementalLayout::finish() {
  if (!pass_) return;
  Timing timing(*this);
  pass_->finish();
  complete(&timing);
}

void IncrementalLayout::publish() {
  // Finished frames and tables move over; std::map keeps every entry where
  // it is, so a consumer holding one is not disturbed by later ones.
  DocumentLayout& made = pass_->result();
  // merge() takes over only the keys that result_ lacks. What stays behind in `made` was rewritten
  // by a task later in plan order, so it replaces the published value.
  result_->frames.merge(made.frames);
  for (auto& [key, frame] : made.frames)
    result_->frames.insert_or_assign(key, std::move(frame));
  made.frames.clear();
  result_->tables.merge(made.tables);
  for (auto& [key, table] : made.tables)
    result_->tables.insert_or_assign(key, std::move(table));
  made.tables.clear();
}

// Publishes the last results before the pass that holds them is dropped. Stories move only here
// because cell stories are added after the last task. The pass is gone by the time finished_ is
// called.
void IncrementalLayout::complete(const Timing* timing) {
  publish();
  result_->stories = std::move(pass_->result().stories);
  pass_.reset();
  LayoutStats stats;
  stats.paragraphsShaped = caches_.prepared.misses();
  stats.paragraphCacheHits = caches_.prepared.hits();
  stats.lineCacheHits = caches_.lines.hits();
  stats.lineCacheMisses = caches_.lines.misses();
  stats.compositionMisses = caches_.compose.misses();
  stats.contentMisses = caches_.content.misses();
  caches_.sweep();
  // The running Timing has not yet added its own span to ms_, so it is added here: 8 ms from
  // earlier calls and 2 ms in this one give 10.
  stats.ms = ms_ + (timing ? timing->elapsed() : 0);
  if (finished_) finished_(stats);
}

// The callback writes lastStats_ through the engine when the pass completes; a layout that is
// given up early leaves the earlier figures in place.
std::unique_ptr<IncrementalLayout> TypesetEngine::beginLayout(const model::Value& doc) {
  return std::unique_ptr<IncrementalLayout>(new IncrementalLayout(
      doc, *caches_, fonts_, options_, [this](const LayoutStats& stats) { lastStats_ = stats; }));
}

DocumentLayout TypesetEngine::layout(const model::Value& doc) {
  std::unique_ptr<IncrementalLayout> pass = beginLayout(doc);
  pass->finish();
  return std::move(*pass->result_);
}

// handOver is on for the lines and content caches during this one pass only. All caches are
// emptied afterwards, so the next layout starts without cached results.
DocumentLayout TypesetEngine::lastLayout(const model::Value& doc) {
  caches_->lines.handOver(true);
  caches_->content.handOver(true);
  DocumentLayout layout = this->layout(doc);
  caches_->lines.handOver(false);
  caches_->content.handOver(false);
  clearCache();
  return layout;
}

// The engine lives for this call only, so no layout caches carry over from one call to the next.
DocumentLayout layoutDocument(const model::Value& doc, const HbFontRegistry& registry) {
  TypesetEngine engine(registry);
  return engine.layout(doc);
}

}  // namespace brisle::typeset
