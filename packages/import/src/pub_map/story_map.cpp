// Stories: the text of each Publisher story goes to the chain of frames
// that shows it, or is split into the cells of its table. A chain that
// crosses between a master and the pages cannot be one story in the
// publication (a chain lies on the pages or on one master), so the text
// stays with the first part and the other parts start empty.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brisle/model/text.h"
#include "brisle/typeset/fonts/family_equivalents.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::Value;

namespace {

// Placing inline objects may add frames, which wait for the next pass of buildStories. The limit
// ends the work even if new ones keep coming; whatever is still pending after 64 passes stays
// unbuilt.
constexpr int MAX_STORY_PASSES = 64;
constexpr const char* DEFAULT_FAMILY = "Times New Roman";  // Publisher's Normal style
const std::string LINE_BREAK_TEXT = model::toUtf8(model::LINE_BREAK);

// Fills a story that would otherwise have no paragraphs. It already holds one run with empty text,
// and mapParagraph takes that run for paragraphs without runs.
Value emptyParagraph() {
  return Value::object(
      {{"styleId", nullptr},
       {"props", Value::object()},
       {"runs", Value::array({Value::object(
                    {{"text", ""}, {"styleId", nullptr}, {"props", Value::object()}})})}});
}

// U+FFFC removed; CR LF, CR and LF become line breaks.
std::string cleanRunText(std::string_view text) {
  // For example, "a\r\nb" gives one line break between a and b, while "a\n\rb" gives two, since a
  // LF is only joined to a CR before it. FIELD_TEXT goes because mapRun uses it as the text of
  // field runs, so ordinary text must not carry it.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, model::FIELD_TEXT.size(), model::FIELD_TEXT) == 0) {
      i += model::FIELD_TEXT.size() - 1;
    } else if (text[i] == '\r') {
      out += LINE_BREAK_TEXT;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += LINE_BREAK_TEXT;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Style ids come as strings or numbers, while the id maps are keyed by strings: the number 3
// becomes "3". Any other kind, null included, gives an empty key.
std::string styleKey(const Value& id) {
  if (id.isString()) return id.asString();
  if (id.isNumber()) return std::to_string(static_cast<long long>(id.asNumber()));
  return {};
}

// The `lang` of a mapped paragraph style along its based-on chain.
std::string styleLanguage(const MapContext& context, const Value& styleId) {
  // Works on the mapped styles, so context.paragraphStyles must be filled before. A paragraph
  // without a style starts at the default one, and the set of visited ids ends the walk if a style
  // comes up twice.
  std::set<std::string> seen;
  std::string current = styleId.isString() ? styleId.asString() : defaultParagraphStyle(context);
  while (!current.empty() && seen.insert(current).second) {
    const Value& style = context.paragraphStyles[current];
    if (!style.isObject()) break;
    const Value& lang = style["char"]["lang"];
    if (lang.isString() && !lang.asString().empty()) return lang.asString();
    current = style["basedOn"].asString();
  }
  return {};
}

Value mapRun(MapContext& context, const Value& run) {
  model::ObjectBuilder out;
  const std::string_view field = run["field"].asStringView();
  Value props = mapCharProps(context, run["props"]);
  Value styleId;
  // A style id that was not mapped leaves styleId unset; the run then keeps just its own
  // properties.
  if (const auto found = context.characterStyleIds.find(styleKey(run["styleId"]));
      found != context.characterStyleIds.end())
    styleId = found->second;
  // These three stay live fields: the text is the FIELD_TEXT placeholder and the kind goes into
  // "field". Other fields take the branch below, which keeps the text stored in the run and drops
  // the "field" key. mapParagraph tests for that key later.
  if (field == "pageNumber" || field == "pageCount" || field == "date") {
    out.set("text", model::FIELD_TEXT).set("styleId", styleId).set("props", props);
    out.set("field", field);
  } else {
    if (field == "time") {
      context.approx("text.field.time", "Time fields were imported as fixed text.");
    } else if (!field.empty()) {
      context.approx("text.field.other",
                     "Fields Brisle does not support (merge fields, business information, …) were "
                     "imported as fixed text.");
    }
    out.set("text", cleanRunText(run["text"].asStringView()))
        .set("styleId", styleId)
        .set("props", props);
  }
  if (const Value& link = run["link"]; link.isString() && !link.asString().empty())
    out.set("link", link);
  return std::move(out).build();
}

// The family a paragraph's text is mostly set in: that of its first run
// with text, else its style's.
std::string paragraphFamily(const MapContext& context, const std::string& pubStyle,
                            const Value& paragraph) {
  // A run with empty text, or with no font name of its own, is passed over. The style lookup below
  // follows the based-on chain in Publisher's own styles, hence the Publisher id and not the
  // mapped one.
  for (const Value& run : paragraph["runs"].elements()) {
    const Value& font = run["props"]["fontName"];
    if (!run["text"].asString().empty() && font.isString()) return font.asString();
  }
  const Value* styled = styleProperty(context, pubStyle, "char", "fontName");
  return styled != nullptr && styled->isString() ? styled->asString() : DEFAULT_FAMILY;
}

// Publisher counts a line of spacing in lines as the face's ascent and
// descent alone, where the layout adds the line gap to them. For a family
// whose Windows metrics are known the multiple is scaled to leave the gap
// out, so that the text keeps the pitch its frames were sized for.
Value withPublisherPitch(const MapContext& context, const std::string& pubStyle,
                         const Value& paragraph, Value props) {
  // The paragraph's own spacing wins, then the style chain, then one line. A null counts as not
  // set. The result is written to the paragraph even if the spacing was inherited, because the
  // factor depends on the font of this paragraph's text.
  const Value* spacing = paragraph["props"].find("lineSpacing");
  if (spacing == nullptr || spacing->isNull())
    spacing = styleProperty(context, pubStyle, "para", "lineSpacing");
  double lines = 1;  // Publisher's default spacing
  if (spacing != nullptr) {
    // Spacing in another mode is not counted in lines, so the line gap plays no part in it and the
    // mapped properties stay as they are.
    if ((*spacing)["mode"].asStringView() != "lines") return props;
    lines = (*spacing)["value"].asNumber(1);
  }
  const std::optional<typeset::LineMetrics> metrics =
      typeset::knownLineMetrics(paragraphFamily(context, pubStyle, paragraph));
  if (!metrics || metrics->lineGap <= 0) return props;
  const double text = metrics->ascent + metrics->descent;
  // With ascent 0.9, descent 0.2, gap 0.1 and 1.2 lines, the multiple is 1.2 * 1.1 / 1.2 = 1.1.
  // The layout then sets 1.1 * 1.2 = 1.32, the same as Publisher's 1.2 * 1.1. Without a known gap
  // above zero the scaling would change nothing, so that case has already returned.
  const double multiple = lines * text / (text + metrics->lineGap);
  return props.with("lineSpacing", Value::object({{"mode", "multiple"},
                                                  {"value", clampNumber(multiple, 0.05, 100, 1)}}));
}

// A run underlined word by word: the spaces between the words become runs
// of their own without underline.
void appendWordUnderlined(std::vector<Value>& runs, const Value& run) {
  // The text is cut where spaces and other characters meet: "a  b" gives "a", two spaces, and "b".
  // Joined again, the pieces are the original text. An empty run never enters the loop, so it is
  // passed on whole first.
  const std::string text = run["text"].asString();
  if (text.empty()) runs.push_back(run);
  std::size_t start = 0;
  while (start < text.size()) {
    const bool space = text[start] == ' ';
    std::size_t end = start;
    while (end < text.size() && (text[end] == ' ') == space)
      ++end;
    Value piece = run.with("text", text.substr(start, end - start));
    // Starts from the run's own properties, so font, size and the rest carry over to the spaces;
    // just the underline changes.
    if (space) piece = piece.with("props", run["props"].with("underline", false));
    runs.push_back(std::move(piece));
    start = end;
  }
}

// The frames of one Publisher story that share a chain key; each part becomes one story, under the
// id of its first frame. The pointers lead into the sorted copy in buildStories, which must
// outlive the parts and not be resized while they are in use.
struct Part {
  std::string chainKey;
  std::string storyId;
  std::vector<const FrameRecord*> frames;
};

}  // namespace

// Used for frame text and table cells alike. The style id maps and mapped styles must be ready, so
// mapStyles has to run first. The result has at least one run.
Value mapParagraph(MapContext& context, const Value& paragraph) {
  Value styleId;
  const std::string pubStyle = styleKey(paragraph["styleId"]);
  if (const auto found = context.paragraphStyleIds.find(pubStyle);
      found != context.paragraphStyleIds.end())
    styleId = found->second;
  const Value& pubProps = paragraph["props"];
  // The paragraph's own left indent wins, even when it is 0; next comes the nearest one in the
  // style chain, then 0. mapParagraphProps needs the effective value, as the paragraph's own
  // properties may leave it out.
  double leftIndent = 0;
  if (pubProps["leftIndentPt"].isNumber()) {
    leftIndent = pubProps["leftIndentPt"].asNumber();
  } else if (const auto inherited = styleLeftIndent(context, pubStyle)) {
    leftIndent = *inherited;
  }
  const Value props = withPublisherPitch(context, pubStyle, paragraph,
                                         mapParagraphProps(context, pubProps, leftIndent));
  std::vector<Value> runs;
  const std::string paragraphLang = styleLanguage(context, styleId);
  for (const Value& run : paragraph["runs"].elements()) {
    Value mapped = mapRun(context, run);
    const std::string lang =
        mapped["props"]["lang"].isString() ? mapped["props"]["lang"].asString() : paragraphLang;
    // Counts text per language in UTF-16 units, before any splitting into words. A run's own
    // language goes before that of its style chain; text with neither is not counted.
    if (!lang.empty())
      context.languageChars[lang] += model::utf16Length(mapped["text"].asStringView());
    // A field is not split, since its text is a placeholder and not the words that will be shown.
    if (run["props"]["underline"].asStringView() == "words" && !mapped.has("field"))
      appendWordUnderlined(runs, mapped);
    else
      runs.push_back(std::move(mapped));
  }
  if (runs.empty()) runs.push_back(emptyParagraph()["runs"][0]);
  Value record = Value::object(
      {{"styleId", styleId}, {"props", props}, {"runs", Value::array(std::move(runs))}});
  return model::normalizeRuns(record);
}

void buildStories(MapContext& context) {
  std::set<std::uint32_t> used;
  // Each pass takes the frames and tables not yet built and marks them before their text is
  // placed. Frames added meanwhile are unmarked, so the next pass finds them. Both lists must be
  // empty for the loop to end early: a table can be pending when no frame is.
  for (int pass = 0; pass < MAX_STORY_PASSES; ++pass) {
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < context.frames.size(); ++i) {
      if (!context.frames[i].built) pending.push_back(i);
    }
    bool tablesPending = false;
    for (const TableRecord& table : context.tables)
      tablesPending = tablesPending || !table.built;
    if (pending.empty() && !tablesPending) break;

    // Frames by Publisher story; frames without one get a story each.
    std::map<std::uint32_t, std::vector<std::size_t>> byStory;
    // This loop adds nothing to context.frames, so the reference stays valid here.
    for (std::size_t index : pending) {
      FrameRecord& frame = context.frames[index];
      frame.built = true;
      if (frame.pubStoryId) {
        byStory[*frame.pubStoryId].push_back(index);
      } else {
        context.stories.set(frame.storyId,
                            Value::object({{"id", frame.storyId},
                                           {"frameIds", Value::array({Value(frame.frameId)})},
                                           {"paragraphs", Value::array({emptyParagraph()})}}));
      }
    }
    for (auto& [pubStoryId, indexes] : byStory) {
      // Copies: placing inline objects may add frames and move the vector.
      std::vector<FrameRecord> frames;
      for (std::size_t index : indexes)
        frames.push_back(context.frames[index]);
      // The sort comes before the split into parts because the first part gets the text. It must
      // be the one that holds the start of the chain. Equal chain positions fall back to the frame
      // order.
      std::stable_sort(
          frames.begin(), frames.end(), [](const FrameRecord& a, const FrameRecord& b) {
            return a.chainIndex != b.chainIndex ? a.chainIndex < b.chainIndex : a.order < b.order;
          });
      std::vector<Part> parts;
      for (const FrameRecord& frame : frames) {
        // Parts keep the order in which their keys first appear. Sorted frames with keys A, A, B
        // give a part A with two frames and a part B with one; the text goes to A and B starts
        // empty.
        auto part = std::find_if(parts.begin(), parts.end(),
                                 [&](const Part& p) { return p.chainKey == frame.chainKey; });
        if (part == parts.end()) {
          parts.push_back(Part{frame.chainKey, frame.storyId, {}});
          part = parts.end() - 1;
        }
        part->frames.push_back(&frame);
      }
      const auto source = context.model.stories.find(pubStoryId);
      if (source == context.model.stories.end()) {
        context.approx("text.story.missing",
                       "Text referred to by a frame or table is missing; it was imported empty.");
      } else {
        // Marked even if the story has no text. The check at the end reports the stories that are
        // not in this set.
        used.insert(pubStoryId);
      }
      for (std::size_t p = 0; p < parts.size(); ++p) {
        std::vector<Value> frameIds;
        for (const FrameRecord* frame : parts[p].frames)
          frameIds.push_back(frame->frameId);
        std::vector<Value> paragraphs;
        if (p == 0 && source != context.model.stories.end()) {
          const FrameRecord* first = parts[p].frames.front();
          for (std::size_t i = 0; i < source->second.paragraphs.size(); ++i) {
            const Value& paragraph = source->second.paragraphs[i];
            Value mapped = mapParagraph(context, paragraph);
            // paragraphs.size() is the position this paragraph is about to take in the new story,
            // so the call has to come before the push. The unmapped paragraph is passed too, next
            // to its mapped form.
            mapped = placeParagraphInlines(context, paragraph, mapped, paragraphs.size(),
                                           parts[p].storyId, first, nullptr);
            paragraphs.push_back(std::move(mapped));
          }
        } else if (p > 0) {
          context.approx("text.chain.masterPage",
                         "A linked text chain crossed between a master page and document pages; "
                         "the text stays in the first part of the chain and the other frames start "
                         "empty.");
        }
        if (paragraphs.empty()) paragraphs.push_back(emptyParagraph());
        context.stories.set(parts[p].storyId,
                            Value::object({{"id", parts[p].storyId},
                                           {"frameIds", Value::array(std::move(frameIds))},
                                           {"paragraphs", Value::array(std::move(paragraphs))}}));
      }
    }

    // Tables: the story split into cells at the cell ends.
    for (std::size_t t = 0; t < context.tables.size(); ++t) {
      if (context.tables[t].built) continue;
      context.tables[t].built = true;
      // A copy, as with the frames: placing inline objects in a cell may add to the context while
      // this table is still being read. The built mark is set on the original first.
      const TableRecord table = context.tables[t];
      std::vector<std::string> cells;
      // Holds positions in the flat cell list, which runs row by row. In a 2 by 2 table whose top
      // right cell is covered, cells has four entries and open is 0, 2, 3.
      std::vector<std::size_t> open;  // cells not covered by a span
      for (std::size_t r = 0; r < table.cellStoryIds.size(); ++r) {
        for (std::size_t c = 0; c < table.cellStoryIds[r].size(); ++c) {
          const bool covered =
              r < table.merged.size() && c < table.merged[r].size() && table.merged[r][c];
          if (!covered) open.push_back(cells.size());
          cells.push_back(table.cellStoryIds[r][c]);
        }
      }
      if (cells.empty()) continue;
      // The file's cell list may fill the cells in another order than row by row.
      if (!table.cellTextOrder.empty() && table.cellTextOrder.size() == open.size()) {
        std::vector<std::size_t> ordered;
        for (const auto& [r, c] : table.cellTextOrder) {
          const std::size_t index = r * table.cellStoryIds[0].size() + c;
          if (r < table.cellStoryIds.size() && c < table.cellStoryIds[r].size() &&
              std::find(open.begin(), open.end(), index) != open.end())
            ordered.push_back(index);
        }
        // A pair outside the table or on a covered cell was left out above, which makes the list
        // too short. The row order then stays; a partial order would lose cells.
        if (ordered.size() == open.size()) open = std::move(ordered);
      }
      std::vector<std::vector<Value>> cellParagraphs(cells.size());
      if (table.pubStoryId) {
        const auto source = context.model.stories.find(*table.pubStoryId);
        if (source == context.model.stories.end()) {
          context.approx("text.story.missing",
                         "Text referred to by a frame or table is missing; it was imported empty.");
        } else {
          used.insert(*table.pubStoryId);
          const PubStory& story = source->second;
          const auto& ends = story.tableCellEnds;
          // Publisher lists no end for a cell covered by a merge, so a list
          // as long as the open cells fills those.
          std::vector<std::size_t> targets;
          // targets maps the nth run of paragraphs to a cell. Three ends for three open cells fill
          // those alone, in the order found above. Otherwise all cells are filled row by row,
          // covered ones too, with a notice unless there is one end for each cell.
          if (ends && ends->size() == open.size()) {
            targets = open;
          } else {
            for (std::size_t c = 0; c < cells.size(); ++c)
              targets.push_back(c);
            if (!ends || ends->size() != cells.size()) {
              context.approx("table.cells",
                             "Table text could not be split into cells reliably; some text may be "
                             "in the wrong cell.");
            }
          }
          // Counts along targets, not along cells; the two differ as soon as a cell is covered or
          // the file gives its own order.
          std::size_t cell = 0;
          for (std::size_t i = 0; i < story.paragraphs.size(); ++i) {
            const Value& paragraph = story.paragraphs[i];
            const std::size_t target = targets[cell];
            Value mapped = mapParagraph(context, paragraph);
            // Cell stories have no frame, so the table is passed in its place.
            mapped = placeParagraphInlines(context, paragraph, mapped, 0, cells[target], nullptr,
                                           &table);
            cellParagraphs[target].push_back(std::move(mapped));
            // Text after the last listed end stays in the cell after it.
            if (ends && cell < ends->size() && i >= (*ends)[cell] && cell + 1 < targets.size())
              ++cell;
          }
        }
      }
      // Covered cells and cells of a table without text get a story too, with one empty paragraph,
      // so that each story id in the table leads to a story.
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cellParagraphs[c].empty()) cellParagraphs[c].push_back(emptyParagraph());
        context.stories.set(
            cells[c], Value::object({{"id", cells[c]},
                                     {"frameIds", Value::array()},
                                     {"paragraphs", Value::array(std::move(cellParagraphs[c]))}}));
      }
    }
  }

  // A story counts as shown once a frame or table has asked for it. Unused stories whose runs are
  // all empty are passed over, since no text is lost with them.
  for (const auto& [id, story] : context.model.stories) {
    if (used.count(id)) continue;
    bool hasText = false;
    for (const Value& paragraph : story.paragraphs) {
      for (const Value& run : paragraph["runs"].elements()) {
        hasText = hasText || !run["text"].asString().empty();
      }
    }
    if (hasText)
      context.info("text.story.unused", "Text that is not shown in any text box was skipped.");
  }
}

}  // namespace brisle::import::pubmap
