// mapPublication: the stages in their order (page setup, swatches, styles,
// the scratch area, row guides, masters, pages, stories, the inline shapes
// of tables, metadata), each leaving its part in the shared context.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "brisle/import/pub/pub_mapping.h"
#include "brisle/model/defaults.h"
#include "brisle/model/ids.h"
#include "map_context.h"

namespace brisle::import {

using model::Value;
using namespace pubmap;

// Turns a parsed publication into one document value plus its assets and inline objects. One
// MapContext travels through the stages: shapes of masters and pages are mapped first and register
// their text frames in it, then the stories are built, then items parked under a container's id
// are appended to that container. Items therefore stay in side lists until the stories are done
// and are put into the page and master values afterwards. The document language is chosen last,
// from character counts, and is then removed from runs and styles that merely repeat it. The small
// helpers supply the title, timestamps, guides and language.
std::string pubmap::trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && space(text[start]))
    ++start;
  while (end > start && space(text[end - 1]))
    --end;
  return std::string(text.substr(start, end - start));
}

namespace {

// Takes what follows the last slash or backslash and cuts a ".pub" ending in either letter case,
// so "C:\docs\Flyer.PUB" gives "Flyer". The size test means a name that is just ".pub" keeps its
// text instead of becoming empty.
std::string titleFromFileName(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  if (base.size() > 4) {
    std::string tail(base.substr(base.size() - 4));
    // Lower-cases ASCII letters by hand on a copy, so the comparison does not depend on the locale
    // and the title keeps its own capitals.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (tail == ".pub") base = base.substr(0, base.size() - 4);
  }
  return std::string(base);
}

// "YYYY-MM-DDTHH:MM:SS(.mmm)Z" and the like; the strict check keeps
// arbitrary text out of the timestamps.
bool isIsoTimestamp(std::string_view text) {
  // The shortest accepted form is the 19 pattern characters plus the "Z", 20 in all. This bound
  // also keeps the indexing below and the call to back() inside the text.
  if (text.size() < 20 || text.size() > 30) return false;
  const std::string_view pattern = "dddd-dd-ddTdd:dd:dd";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return false;
  }
  return text.back() == 'Z';
}

// The container's own guides come first and the extra ones, here the row guides, after them. A
// guide whose axis is neither "x" nor "y" is left out without a report.
Value guideValues(const std::vector<PubGuide>& guides, const std::vector<Value>& extra) {
  std::vector<Value> out;
  for (const PubGuide& guide : guides) {
    if (guide.axis != "x" && guide.axis != "y") continue;
    out.push_back(Value::object({{"axis", guide.axis}, {"position", coordinate(guide.position)}}));
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return Value::array(std::move(out));
}

// Appends what was parked under this container id to the items mapped directly, so the parked ones
// come later in the list. An id without an entry gives the items back unchanged.
Value withExtraItems(MapContext& context, const std::string& containerId,
                     std::vector<Value> items) {
  const auto found = context.extraItems.find(containerId);
  if (found != context.extraItems.end())
    items.insert(items.end(), found->second.begin(), found->second.end());
  return Value::array(std::move(items));
}

// The comparison is strict, so on a tie the language met first in the map's order wins, and text
// without a language does not compete. With 120 characters of en-US and 300 of de-DE the result is
// de-DE; with no counts at all it is en-GB.
std::string mostUsedLanguage(const MapContext& context) {
  std::string best = "en-GB";
  std::size_t bestCount = 0;
  for (const auto& [lang, count] : context.languageChars) {
    if (!lang.empty() && count > bestCount) {
      best = lang;
      bestCount = count;
    }
  }
  return best;
}

// Runs and styles in the publication's own language need not say so.
Value withoutLanguage(const Value& props, const std::string& lang) {
  // When nothing has to go, the same value is handed back. The callers rely on that: they compare
  // with sameNode to tell whether a run or style needs rewriting.
  return props["lang"].asStringView() == lang ? props.without("lang") : props;
}

// Values are not edited in place: with() yields a new one, so a change in a run has to be carried
// up through its paragraph to the story. A story in which no run changed keeps its old value.
void stripLanguage(std::vector<model::Member>& stories, const std::string& lang) {
  for (model::Member& story : stories) {
    std::vector<Value> paragraphs;
    bool changed = false;
    for (const Value& paragraph : story.value["paragraphs"].elements()) {
      std::vector<Value> runs;
      for (const Value& run : paragraph["runs"].elements()) {
        Value props = withoutLanguage(run["props"], lang);
        changed = changed || !props.sameNode(run["props"]);
        runs.push_back(props.sameNode(run["props"]) ? run : run.with("props", props));
      }
      paragraphs.push_back(paragraph.with("runs", Value::array(std::move(runs))));
    }
    if (changed) story.value = story.value.with("paragraphs", Value::array(std::move(paragraphs)));
  }
}

}  // namespace

PubMapping mapPublication(const PubModel& source, ImportReportBuilder& report,
                          std::string_view fileName) {
  MapContext context(source, report);
  Value setup = mapPageSetup(source.page, report);
  mapSwatches(context);
  mapStyles(context);
  for (std::size_t i = 0; i < source.scratch.size(); ++i) {
    context.dropped("page.scratchArea",
                    "Objects on the scratch area (outside the pages) were not imported.");
  }
  // Computed once from the finished setup. The same guides go to each master, its left part, and
  // those pages that end up without a master.
  const std::vector<Value> rows = rowGuides(source.page, setup);

  // Masters and pages: their items first, collected as plain lists, so
  // that inline objects mapped later can still join them.
  struct Container {
    std::string id;
    std::vector<Value> items;
    // Filled for a master that has a left part; for pages it stays empty.
    std::vector<Value> leftItems;
  };
  // This list and masterItems run in step: entry i of one belongs to entry i of the other. The
  // final joining of items depends on it, as it does for pages and pageItems.
  std::vector<Value> masters;
  std::vector<Container> masterItems;
  std::map<std::string, std::string> masterIds;  // model id → publication id
  // The ids are given out before mapping, so the pages can look up their master by its id in the
  // source.
  for (const PubModelMaster& master : source.masters) {
    if (!masterIds.count(master.id)) masterIds[master.id] = model::newId("master");
  }
  for (const PubModelMaster& master : source.masters) {
    const std::string id = masterIds[master.id];
    Container items{id, {}, {}};
    // The target's second field keeps text chains apart. A master uses its own id there, so its
    // frames do not link with those of pages or of other masters.
    mapShapes(context, master.shapes, Target{id, id, std::nullopt}, items.items);
    Value left;
    if (master.left) {
      // The left part is a container of its own, but it shares the master's chain key, so a story
      // can run between both parts. The suffix must match the one built again when the items are
      // joined.
      const std::string leftId = id + "#left";
      mapShapes(context, master.left->shapes, Target{leftId, id, std::nullopt}, items.leftItems);
      left = Value::object(
          {{"items", Value::array()}, {"guides", guideValues(master.left->guides, rows)}});
    }
    masters.push_back(
        Value::object({{"id", id},
                       {"name", master.name.empty() ? std::string("Master") : master.name},
                       {"items", Value::array()},
                       {"guides", guideValues(master.guides, rows)},
                       {"left", left}}));
    masterItems.push_back(std::move(items));
  }

  std::vector<Value> pages;
  std::vector<Container> pageItems;
  for (std::size_t index = 0; index < source.pages.size(); ++index) {
    const PubModelPage& page = source.pages[index];
    const std::string id = model::newId("page");
    // Stays null when the page names no master or names one that is not found; the choice of
    // guides below depends on that.
    Value masterId;
    if (page.masterId) {
      const auto found = masterIds.find(*page.masterId);
      if (found != masterIds.end()) {
        masterId = found->second;
      } else {
        context.approx("page.master.missing",
                       "A page referred to a master page that is missing; it was imported without "
                       "a master.",
                       index);
      }
    }
    Container items{id, {}, {}};
    // All pages share the chain key "page", so one story can flow from page to page. The index
    // goes along so that reports can name the page.
    mapShapes(context, page.shapes, Target{id, "page", index}, items.items);
    pages.push_back(Value::object(
        {{"id", id},
         {"masterId", masterId},
         {"items", Value::array()},
         {"guides", guideValues(page.guides, masterId.isNull() ? rows : std::vector<Value>{})},
         {"suppressFolio", page.suppressFolio}}));
    pageItems.push_back(std::move(items));
  }
  // The result has at least one page. The added one takes the first master if there is one;
  // otherwise it has no master and gets the row guides itself.
  if (pages.empty()) {
    const Value masterId = masters.empty() ? Value() : masters.front()["id"];
    const std::string id = model::newId("page");
    pages.push_back(
        Value::object({{"id", id},
                       {"masterId", masterId},
                       {"items", Value::array()},
                       {"guides", guideValues({}, masterId.isNull() ? rows : std::vector<Value>{})},
                       {"suppressFolio", false}}));
    pageItems.push_back(Container{id, {}, {}});
    context.approx("document.noPages", "The publication has no pages; an empty page was added.");
  }

  // Has to run after all shapes are mapped, because they register the frames, and before the
  // joining below, because what it parks in extraItems would otherwise be missed.
  buildStories(context);

  // Replaces the empty "items" placeholders. The lists are moved out here, so masterItems keeps
  // just its ids for use afterwards.
  for (std::size_t i = 0; i < masters.size(); ++i) {
    Value master = masters[i].with(
        "items", withExtraItems(context, masterItems[i].id, std::move(masterItems[i].items)));
    if (master["left"].isObject()) {
      const std::string leftId = masterItems[i].id + "#left";
      master = master.with(
          "left",
          master["left"].with(
              "items", withExtraItems(context, leftId, std::move(masterItems[i].leftItems))));
    }
    masters[i] = master;
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i] = pages[i].with(
        "items", withExtraItems(context, pageItems[i].id, std::move(pageItems[i].items)));
  }

  // Metadata.
  const std::string lang = mostUsedLanguage(context);
  // The title is tried from the metadata, then from the file name, then from the default. One made
  // of blanks counts as empty and falls through.
  std::string title = trimmed(source.meta.title);
  if (title.empty()) title = titleFromFileName(fileName);
  if (title.empty()) title = std::string(model::DEFAULT_TITLE);
  const std::string now = model::currentUtcTimestamp();
  // A missing or malformed creation time becomes the current time. A missing modification time
  // takes the creation time rather than the clock, so with neither given both are equal.
  const std::string created =
      source.meta.created && isIsoTimestamp(*source.meta.created) ? *source.meta.created : now;
  const std::string modified = source.meta.modified && isIsoTimestamp(*source.meta.modified)
                                   ? *source.meta.modified
                                   : created;

  // Must come before the stories are built into the document below. Runs in another language keep
  // their "lang".
  stripLanguage(context.stories.members(), lang);
  // Changes go into a copy while the loop walks the context's own value, so the members being
  // iterated are not touched.
  Value paragraphStyles = context.paragraphStyles;
  for (const auto& style : context.paragraphStyles.members()) {
    Value character = withoutLanguage(style.value["char"], lang);
    if (!character.sameNode(style.value["char"]))
      paragraphStyles = paragraphStyles.with(style.key, style.value.with("char", character));
  }
  Value characterStyles = context.characterStyles;
  for (const auto& style : context.characterStyles.members()) {
    Value character = withoutLanguage(style.value["char"], lang);
    if (!character.sameNode(style.value["char"]))
      characterStyles = characterStyles.with(style.key, style.value.with("char", character));
  }

  // The master and page lists are moved into the document, so nothing after this may read them.
  // The units follow from the chosen language.
  Value doc = Value::object({{"format", "brisle-dtp"},
                             {"version", 2},
                             {"id", model::newId("doc")},
                             {"meta", Value::object({{"title", title},
                                                     {"author", source.meta.author},
                                                     {"lang", lang},
                                                     {"created", created},
                                                     {"modified", modified}})},
                             {"setup", setup},
                             {"units", std::string(model::defaultUnitsForLocale(lang))},
                             {"masters", Value::array(std::move(masters))},
                             {"pages", Value::array(std::move(pages))},
                             {"sections", Value::array()},
                             {"stories", context.stories.build()},
                             {"paragraphStyles", paragraphStyles},
                             {"characterStyles", characterStyles},
                             {"defaultParagraphStyleId", defaultParagraphStyle(context)},
                             {"swatches", context.swatches},
                             {"assets", context.assetRecords.build()}});
  return PubMapping{std::move(doc), std::move(context.assets), std::move(context.inlineObjects)};
}

}  // namespace brisle::import
