// Publisher's text boxes were sized for the fonts the file was made with.
// When such a font is missing and a face of other widths draws the text
// (a generic face, not one of the family's listed equivalents), a headline that filled one line can
// need two and lose its end. Such a box shrinks its text to fit, as
// Publisher's own "shrink text on overflow" does, rather than hiding it.

#include <set>
#include <string>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/items.h"
#include "brisle/model/styles.h"
#include "brisle/model/transaction.h"
#include "brisle/typeset/fonts/font_substitutions.h"

namespace brisle::editor {
namespace {

// Below this, shrunk text would no longer look like the design; it stays
// overset and the report says so.
constexpr double MIN_FIT_SCALE = 0.5;

// Families drawn by a face of other widths than their own.
std::set<std::string> widthChangingSubstitutions(const Value& doc,
                                                 const typeset::HbFontRegistry& fonts) {
  std::set<std::string> families;
  for (const typeset::FontSubstitution& substitution : typeset::fontSubstitutions(doc, fonts)) {
    if (substitution.chars > 0 && substitution.reason != typeset::SubstitutionReason::Equivalent)
      families.insert(substitution.requested);
  }
  return families;
}

bool usesAny(const Value& doc, const Value& story, const std::set<std::string>& families) {
  for (const Value& paragraph : story["paragraphs"].elements()) {
    const model::CharProps base = model::resolveParagraphCharProps(doc, paragraph);
    for (const Value& run : paragraph["runs"].elements()) {
      if (families.count(model::resolveRunProps(doc, base, run).fontFamily)) return true;
    }
  }
  return false;
}

bool overflows(const typeset::DocumentLayout& layout, const typeset::StoryLayout& story) {
  if (story.overflow) return true;
  for (const std::string& key : story.frameIds) {
    const typeset::FrameLayout* frame = typeset::getFrameLayout(layout, key);
    if (frame != nullptr && frame->overflow) return true;
  }
  return false;
}

}  // namespace

SubstituteFit fitSubstitutedText(const Value& doc, const typeset::HbFontRegistry& fonts,
                                 const LayoutFunction& layoutOf) {
  SubstituteFit fit{doc, 0};
  const std::set<std::string> families = widthChangingSubstitutions(doc, fonts);
  if (families.empty()) return fit;
  const LayoutResult before = layoutOf(doc);
  if (!before) return fit;
  // Single boxes only: a linked story's overset text is more often the
  // file's own than a wider face's.
  std::vector<std::string> frames;
  for (const auto& [storyId, story] : before->stories) {
    if (story.frameIds.size() != 1 || !overflows(*before, story)) continue;
    const Value frame = model::getItem(doc, story.frameIds[0]);
    if (frame["type"].asStringView() != "text" || frame["autoFit"].asStringView() != "none")
      continue;
    if (usesAny(doc, doc["stories"][storyId], families)) frames.push_back(story.frameIds[0]);
  }
  if (frames.empty()) return fit;
  auto setFit = [](const Value& from, const std::vector<std::string>& ids, std::string_view mode) {
    return model::runProcedure(from, [&](model::Draft& draft) {
      for (const std::string& id : ids)
        model::updateItem(draft, id, Value::object({{"autoFit", std::string(mode)}}));
    });
  };
  Value shrunk = setFit(doc, frames, "shrink");
  const LayoutResult after = layoutOf(shrunk);
  if (!after) return fit;
  std::vector<std::string> tooSmall;
  for (const std::string& id : frames) {
    const typeset::FrameLayout* frame = typeset::getFrameLayout(*after, id);
    if (frame == nullptr || frame->fontScale < MIN_FIT_SCALE)
      tooSmall.push_back(id);
    else
      ++fit.shrunk;
  }
  fit.doc = tooSmall.empty() ? shrunk : setFit(shrunk, tooSmall, "none");
  return fit;
}

// Qualified in full: clang-format takes a line that begins with "import" for
// a module import.
brisle::import::ReportEntry substituteFitEntry(std::size_t shrunk) {
  return import::ReportEntry{import::ReportSeverity::Approx,
                             "text.fit.substituted",
                             t("report.textFitSubstituted"),
                             {},
                             shrunk};
}

}  // namespace brisle::editor
