// The end of a document import on the editor's side: the publication that
// came back (from the worker or from this thread) is laid out once, the
// report learns what only a layout can tell (substituted fonts, overset
// text), pictures anchored in text are placed, and the publication opens as
// a new, unsaved one.

#include <iostream>
#include <set>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/import/report.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::editor {

namespace {

// Looks into groups at any depth and stops at the first match.
bool containsItem(const Value& items, std::string_view id) {
  for (const Value& item : items.elements())
    if (item["id"].asStringView() == id || containsItem(item["items"], id)) return true;
  return false;
}

// The page a laid-out frame is on: the page it was laid out for (a master
// frame), else the page holding the frame or, for a cell, its table.
std::optional<std::size_t> pageOfFrame(const Value& doc, const typeset::FrameLayout& frame,
                                       std::string_view key) {
  const Value& pages = doc["pages"];
  // A frame with its own page id is settled by that id alone. If no page has it, the answer is
  // empty and the item search below is not tried.
  if (frame.pageId) {
    for (std::size_t index = 0; index < pages.size(); ++index)
      if (pages[index]["id"].asStringView() == *frame.pageId) return index;
    return std::nullopt;
  }
  std::string itemId(key);
  // A cell is not an item of the page, so the search has to look for the table that holds it. Only
  // pages are searched, so an item found on none of them gives an empty result.
  if (auto cell = typeset::parseCellFrameKey(key)) itemId = cell->tableId;
  for (std::size_t index = 0; index < pages.size(); ++index)
    if (containsItem(pages[index]["items"], itemId)) return index;
  return std::nullopt;
}

// One entry above Info is enough to open the report dialog; otherwise completeDocumentImport shows
// a short notice.
bool needsReview(const import::ImportReport& report) {
  for (const import::ReportEntry& entry : report.entries)
    if (entry.severity != import::ReportSeverity::Info) return true;
  return false;
}

}  // namespace

std::string importingText(std::string_view fileName) {
  return t("busy.importing", {{"name", std::string(fileName)}});
}

std::string layingOutText(std::string_view fileName) {
  return t("busy.layout", {{"name", std::string(fileName)}});
}

std::string importSummary(std::size_t pages, std::string_view fileName) {
  const std::string name(fileName);
  return pages == 1 ? t("toast.importedOne", {{"name", name}})
                    : t("toast.imported", {{"n", std::to_string(pages)}, {"name", name}});
}

// Writes the report as plain text, grouped in the fixed order dropped, approx, info. Groups
// without entries get no heading, and an entry with another severity is left out.
std::string importReportText(const Value& report, std::size_t pages) {
  static const std::pair<const char*, const char*> GROUPS[] = {
      {"dropped", "dlg.importReport.dropped"},
      {"approx", "dlg.importReport.approx"},
      {"info", "dlg.importReport.info"}};
  std::string text = t("dlg.importReport.title") + "\n" +
                     importSummary(pages, report["source"]["fileName"].asString());
  if (report["entries"].empty()) text += "\n" + t("dlg.importReport.empty");
  for (const auto& [severity, heading] : GROUPS) {
    std::vector<const Value*> entries;
    for (const Value& entry : report["entries"].elements())
      if (entry["severity"].asStringView() == severity) entries.push_back(&entry);
    if (entries.empty()) continue;
    text += "\n\n" + t(heading) + " (" + std::to_string(entries.size()) + ")";
    for (const Value* entry : entries) {
      text += "\n- " + (*entry)["message"].asString();
      const auto count = static_cast<long long>((*entry)["count"].asNumber());
      // A single occurrence is not worth a number, so the count appears from 2 on.
      if (count > 1) text += " " + t("dlg.importReport.times", {{"n", std::to_string(count)}});
      text += " — ";
      const Value& list = (*entry)["pages"];
      // An entry without pages concerns the whole document.
      if (list.empty()) text += t("dlg.importReport.docWide");
      // Page numbers from 1; a run of consecutive pages becomes "first–last".
      for (std::size_t i = 0; i < list.size();) {
        const auto first = static_cast<long long>(list[i].asNumber());
        // j runs to the end of a consecutive run. For the indexes 0, 1, 2, 5 it stops at position
        // 2 and gives "1–3"; i then jumps to position 3 and adds ", 6". Runs are found only if the
        // list is ascending and free of duplicates.
        std::size_t j = i;
        while (j + 1 < list.size() && static_cast<long long>(list[j + 1].asNumber()) ==
                                          static_cast<long long>(list[j].asNumber()) + 1)
          ++j;
        if (i > 0) text += ", ";
        text += std::to_string(first + 1);
        if (j > i) text += "–" + std::to_string(static_cast<long long>(list[j].asNumber()) + 1);
        i = j + 1;
      }
      text += " [" + (*entry)["code"].asString() + "]";
    }
  }
  return text;
}

std::string documentImportFailure(const import::DocumentImportError& error,
                                  std::string_view fileName) {
  return import::documentImportFailureMessage(error, fileName);
}

import::InlineLayout inlineLayoutOf(const typeset::DocumentLayout& layout){
    import::InlineLayout result;
// Copies just the line geometry that placing needs, so the import code does not depend on the
// typesetter's types.
for (const auto& [storyId, story] : layout.stories) {
  std::vector<import::InlineLayoutFrame> frames;
  for (const std::string& key : story.frameIds) {
    const typeset::FrameLayout* frame = typeset::getFrameLayout(layout, key);
    // A frame that was not laid out is left out, so the list can be shorter than frameIds; each
    // entry carries its key, and positions must not be matched by index.
    if (!frame) continue;
    import::InlineLayoutFrame placed{key, {}};
    for (const typeset::LineLayout& line : frame->lines) {
      import::InlineLayoutLine out;
      out.para = line.para;
      out.start = line.start;
      out.end = line.end;
      out.x = line.x;
      out.width = line.width;
      out.top = line.top;
      out.rtl = line.direction == typeset::Direction::Rtl;
      for (const typeset::Caret& caret : line.carets)
        out.carets.emplace_back(caret.offset, caret.x);
      placed.lines.push_back(std::move(out));
    }
    frames.push_back(std::move(placed));
  }
  result.emplace(storyId, std::move(frames));
}
return result;
}

// Connects the import code's placement with the editor's layout function. The inner callback
// refers to layout by reference and may be used only during the call to placeInlineObjects.
InlineObjectPlacer inlineObjectPlacer() {
  return [](const Value& doc, const std::vector<import::InlineObject>& objects,
            const LayoutFunction& layout) {
    import::InlinePlacementResult placed = import::placeInlineObjects(
        doc, objects, [&layout](const Value& version) -> std::optional<import::InlineLayout> {
          LayoutResult made = layout(version);
    // An empty result tells the placement that this version has no layout, which differs from a
    // layout without stories.
    if (!made) return std::nullopt;
    return inlineLayoutOf(*made);
        });
  InlineObjectsPlaced out{std::move(placed.doc), {}};
  // Only objects that ended in overset text are reported; their page may be unknown.
  for (const import::InlinePlacement& placement : placed.placements)
    if (placement.status == "overset") out.oversetPages.push_back(placement.page);
  return out;
};
}

// Makes one entry for the whole document. Its count is the number of stories that overflow, not of
// frames, and its pages are those where the overflow shows.
std::optional<import::ReportEntry> textOverflowEntry(const Value& doc,
                                                     const typeset::DocumentLayout& layout) {
  std::set<std::size_t> pages;
  std::size_t stories = 0;
  for (const auto& [storyId, story] : layout.stories) {
    // Overset text shows at the last frame; a first line taller than its
    // frame at that frame.
    bool overflows = story.overflow;
    for (std::size_t i = 0; i < story.frameIds.size(); ++i) {
      const typeset::FrameLayout* frame = typeset::getFrameLayout(layout, story.frameIds[i]);
      if (frame == nullptr) continue;
      const bool last = i + 1 == story.frameIds.size();
      // For a story through frames on page indexes 0 and 2 that is overset at its end, the first
      // frame is skipped and only 2 is recorded. A frame that overflows by itself is recorded
      // wherever it stands in the chain.
      if (!frame->overflow && !(last && story.overflow)) continue;
      overflows = true;
      // The story counts even when no page can be found for the frame.
      if (auto page = pageOfFrame(doc, *frame, story.frameIds[i])) pages.insert(*page);
    }
    if (overflows) ++stories;
  }
  if (stories == 0) return std::nullopt;
  import::ReportEntry entry;
  entry.severity = import::ReportSeverity::Approx;
  entry.code = "text.overflow";
  entry.message = t("report.textOverflow");
  // The set yields ascending page indexes without duplicates, the form importReportText needs to
  // join them into ranges.
  entry.pages.assign(pages.begin(), pages.end());
  entry.count = stories;
  return entry;
}

// The requested font is part of the code, so each substitution has a code of its own. The empty
// page list makes the report show it as concerning the whole document.
std::vector<import::ReportEntry> fontSubstitutionEntries(const Value& substitutions) {
  std::vector<import::ReportEntry> entries;
  for (const Value& entry : substitutions.elements()) {
    const std::string& requested = entry["requested"].asString();
    entries.push_back(
        import::ReportEntry{import::ReportSeverity::Approx,
                            "font.substituted." + requested,
                            t("report.fontSubstituted",
                              {{"requested", requested}, {"family", entry["family"].asString()}}),
                            {},
                            1});
  }
  return entries;
}

// Works in a strict order: placing objects and fitting text both change the document, so the final
// layout and its overflow entry come after them. The editor receives the document only when it is
// complete, and the interface state follows last.
void completeDocumentImport(Editor& editor, ApplicationState& state,
                            const typeset::HbFontRegistry* fonts,
                            import::DocumentImportResult result, const std::string& fileName,
                            const InlineObjectPlacer& placeInline) {
  Value doc = std::move(result.doc);
  import::ImportReport& report = result.report;
  // Stays an empty array without fonts; it is kept until the end, where the state is told about
  // the same substitutions.
  Value substitutions = Value::array();
  if (fonts) {
    substitutions = drawnFontSubstitutions(doc, *fonts);
    for (import::ReportEntry& entry : fontSubstitutionEntries(substitutions))
      report.entries.push_back(std::move(entry));
  }
  const LayoutFunction layoutOf = editor.services().layout;
  if (placeInline && !result.inlineObjects.empty()) {
    InlineObjectsPlaced placed = placeInline(doc, result.inlineObjects, layoutOf);
    // The later steps must start from this version, or the placed objects would be lost.
    doc = std::move(placed.doc);
    import::ImportReportBuilder overset;
    // A page without a value is passed on as it is, so the object is reported even if its place is
    // unknown.
    for (const std::optional<std::size_t>& page : placed.oversetPages)
      overset.add(import::ReportSeverity::Approx, "text.inline.overset", t("report.inlineOverset"),
                  page);
    for (import::ReportEntry& entry : overset.build().entries)
      report.entries.push_back(std::move(entry));
  }
  // Only sources that give a publisherVersion have their substituted text fitted. This comes after
  // placement because it works on the text with its objects in place.
  if (fonts && report.source.publisherVersion) {
    SubstituteFit fit = fitSubstitutedText(doc, *fonts, layoutOf);
    doc = std::move(fit.doc);
    if (fit.shrunk > 0) report.entries.push_back(substituteFitEntry(fit.shrunk));
  }
  // Laid out anew because the steps above may have changed the document; text that fitting made
  // fit is then no longer reported as overflowing.
  LayoutResult layout = layoutOf(doc);
  if (layout)
    if (auto overflow = textOverflowEntry(doc, *layout)) report.entries.push_back(*overflow);
  import::sortReportEntries(report.entries);

  editor.replaceDocument(doc, std::move(result.assets), std::nullopt);
  // Has to follow replaceDocument, so that the mark applies to the imported document's history.
  editor.history().markUnsaved();
  const Value& imported = editor.doc();
  Value reportRecord = import::reportToValue(report).with("docId", imported["id"]);
  const bool review = needsReview(report);
  // A single update removes the busy state and opens the report together, so no observer sees one
  // without the other. A null dialog also closes whichever one was open.
  state.update(
      Value::object({{"saveTarget", nullptr},
                     {"untitledName", fileName},
                     {"backstage", false},
                     {"busy", nullptr},
                     {"importReport", reportRecord},
                     {"dialog", review ? Value::object({{"id", "importReport"}}) : Value()}}));
  // replaceDocument notified before the unsaved mark and the new state were set, so listeners are
  // told again.
  editor.notify();
  if (fonts) reportFontSubstitutions(state, imported, substitutions);
  // Shown only when no dialog opens, so the user gets one message about the result, not two.
  if (!review) state.notify(importSummary(imported["pages"].size(), fileName), NoticeKind::Info);
}

}  // namespace brisle::editor
