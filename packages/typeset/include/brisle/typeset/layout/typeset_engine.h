#pragma once

// The typesetting engine: a whole publication in, its layout result out.
//
// Layout is a function of the publication. Every call lays out everything
// (every story through its chain of frames, every master frame once on its
// master and once per page that shows it, every table) and leans on caches
// to make that affordable: after a keystroke only the edited paragraph is
// prepared, composed and set again, and everything else is a lookup.
//
// Two kinds of keys make that work. Publication versions share every
// untouched node, so the resolution of a paragraph's properties and the
// serialised content key built from them are memoised by node identity
// (the paragraph and the style tables); the memo holds the nodes, so an
// address is never reused while it is a key. The expensive products are
// keyed by content: a prepared paragraph by its runs, resolved properties,
// marker text, field values where it shows fields, and the font registry's
// version; compositions, line contents and set lines by the prepared
// paragraph they came from and their own geometry. Identical paragraphs
// therefore share one prepared form across stories and versions.
//
// All caches are generation caches (generation_cache.h): what a pass did not
// use in two consecutive passes is dropped, so nothing needs invalidating.
// A font registration changes the registry's version and with it every
// key; hyphenation patterns loaded by prepare() clear the caches.
//
// A pass need not run in one go: the editor paints a page from a pass that
// has laid out only what that page shows (IncrementalLayout below) and
// carries it on later. A pass in one go is that same pass run to the end,
// so the two cannot disagree.
//
// The engine is single-threaded and keeps nothing between passes but its
// caches and the statistics of the last pass.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {

// What the last pass did, for diagnostics, tests and benchmarks.
struct LayoutStats {
  double ms = 0;                     // elapsed wall time of the pass
  std::size_t paragraphsShaped = 0;  // prepared-paragraph misses
  std::size_t paragraphCacheHits = 0;
  std::size_t lineCacheHits = 0;      // set lines found
  std::size_t lineCacheMisses = 0;    // set lines made
  std::size_t compositionMisses = 0;  // optimal compositions computed
  std::size_t contentMisses = 0;      // line contents built
};

struct TypesetEngineOptions {
  // The clock of the date field; the current time when empty.
  std::function<std::chrono::system_clock::time_point()> now;
};

class ChainGrowth;
class LayoutCaches;
class TypesetEngine;

// A layout pass made as far as it is asked for, so that the page on screen
// need not wait for the whole publication: layoutPage() lays out what one
// page shows (its frames, its master's frames, its tables and those of its
// spread partner), layoutNextPage() goes on in page order, finish() lays
// out the rest. The frames it finishes are those a pass in one go makes,
// so once it is done the result equals TypesetEngine::layout().
//
// The result grows in place: entries are added, never moved, so what a
// consumer found stays where it is. Only the pages asked for are final
// before the pass is done; `stories` is filled when it is done (a story's
// overflow is known only then). The pass reads the engine's caches, so it
// must not outlive the engine, and fonts or hyphenation data that change
// while it runs call for a new pass.
class IncrementalLayout {
 public:
  ~IncrementalLayout();
  IncrementalLayout(const IncrementalLayout&) = delete;
  IncrementalLayout& operator=(const IncrementalLayout&) = delete;

  // The page alone; its spread partner is asked for separately.
  void layoutPage(std::size_t pageIndex);
  // The next page not laid out in page order; false once everything is.
  bool layoutNextPage();
  void finish();
  bool done() const { return !pass_; }

  const std::shared_ptr<DocumentLayout>& result() const { return result_; }

 private:
  friend class TypesetEngine;
  class Pass;
  struct Timing {
    explicit Timing(IncrementalLayout& layout);
    ~Timing();
    double elapsed() const;
    IncrementalLayout& layout_;
    std::chrono::steady_clock::time_point started_;
  };

  IncrementalLayout(const model::Value& doc, LayoutCaches& caches, const HbFontRegistry& registry,
                    const TypesetEngineOptions& options,
                    std::function<void(const LayoutStats&)> finished);
  void publish();
  void complete(const Timing* timing);

  LayoutCaches& caches_;
  std::shared_ptr<DocumentLayout> result_;
  std::function<void(const LayoutStats&)> finished_;
  std::unique_ptr<Pass> pass_;
  std::size_t nextPage_ = 0;
  double ms_ = 0;
};

class TypesetEngine {
 public:
  explicit TypesetEngine(const HbFontRegistry& registry, TypesetEngineOptions options = {});
  ~TypesetEngine();
  TypesetEngine(const TypesetEngine&) = delete;
  TypesetEngine& operator=(const TypesetEngine&) = delete;

  // Loads the hyphenation patterns of every language the publication uses
  // (its own, every style's and every run's), then clears the caches and
  // calls `done`, which may be later when the loader answers later.
  void prepare(const model::Value& doc,
               std::function<void(const HyphenationLoadResult&)> done = {});

  void clearCache();

  // Lays out the whole publication; updates lastStats() and sweeps the
  // caches.
  DocumentLayout layout(const model::Value& doc);
  // The same pass, made as far as it is asked for; lastStats() and the
  // sweep follow when it is done.
  std::unique_ptr<IncrementalLayout> beginLayout(const model::Value& doc);
  // The layout of a program's last pass: set lines and line contents are
  // handed from the caches into the result instead of being copied, so the
  // lines exist once; the caches are empty afterwards.
  DocumentLayout lastLayout(const model::Value& doc);

  const LayoutStats& lastStats() const { return lastStats_; }
  const HbFontRegistry& fonts() const { return fonts_; }

 private:
  // Autoflow's growing chain reads and fills the same caches as the passes.
  friend class ChainGrowth;

  const HbFontRegistry& fonts_;
  TypesetEngineOptions options_;
  std::unique_ptr<LayoutCaches> caches_;
  LayoutStats lastStats_;
};

// The layout a fresh engine makes, with no cache reuse.
DocumentLayout layoutDocument(const model::Value& doc, const HbFontRegistry& registry);

// Every language tag the publication uses: `meta.lang`, the `lang` of every
// style's character properties and every run's own `lang`, each once.
std::vector<std::string> publicationLanguages(const model::Value& doc);

}  // namespace brisle::typeset
