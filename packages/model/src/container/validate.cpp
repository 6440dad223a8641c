// Validation and repair of publication JSON. The rules are deliberately
// lenient: a file is refused only when it has no usable root, pages or page
// setup; everything else that is missing, of the wrong type or out of range
// is replaced by a usable value and counted, so that the user gets a
// publication and one warning instead of an error. Fields that are not
// repaired here are used as stored, and their readers fall back to defaults.

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "brisle/model/container.h"
#include "brisle/model/json.h"

namespace brisle::model {

namespace {

constexpr double ITEM_POSITION_LIMIT = 1000000;
constexpr double ITEM_SIZE_LIMIT = 1000000;
constexpr double ROTATION_LIMIT = 360;
constexpr double PAGE_SIZE_MIN = 1;
constexpr double PAGE_SIZE_MAX = 14400;
constexpr double DEFAULT_PAGE_WIDTH = 612;
constexpr double DEFAULT_PAGE_HEIGHT = 792;
// Depth 0 is the item list of a page or master side, so groups at depths 0 to 63 are kept.
constexpr std::size_t GROUP_DEPTH_LIMIT = 64;
constexpr std::size_t SECTION_PREFIX_LIMIT = 64;  // UTF-16 code units
constexpr double SECTION_NUMBER_MAX = 99999;

// Accepts a null pointer, so the result of find can be passed straight in.
bool isFiniteNumber(const Value* value) {
  return value && value->isNumber();
}

// Together with emptyParagraph this upholds the rule that a repaired story has at least one
// paragraph and each paragraph at least one run.
Value emptyRun() {
  return Value::object({{"text", ""}, {"styleId", nullptr}, {"props", Value::object()}});
}

Value emptyParagraph() {
  return Value::object(
      {{"styleId", nullptr}, {"props", Value::object()}, {"runs", Value::array({emptyRun()})}});
}

// JavaScript's Math.round for the non-negative values it is used on here.
double roundHalfUp(double x) {
  return std::floor(x + 0.5);
}

// Cuts UTF-8 text to at most `limit` UTF-16 code units without splitting a
// character.
std::string cutToUtf16Units(const std::string& text, std::size_t limit) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length in bytes. Four-byte characters lie beyond the basic plane and
    // take two UTF-16 units, all others one. With a limit of 2, "a" followed by an emoji would
    // need 3 units, so only "a" is kept.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t width = length == 4 ? 2 : 1;
    if (units + width > limit) break;
    units += width;
    i += length;
  }
  return text.substr(0, i);
}

// A record under construction that is looked up by key often (the story map
// grows while items are repaired), so it keeps an index beside its members.
class IndexedRecord {
 public:
  explicit IndexedRecord(const Value& start) {
    for (const auto& member : start.members())
      set(member.key, member.value);
  }
  bool has(const std::string& key) const { return index_.count(key) != 0; }
  // The key must be present, otherwise at() throws. The reference may dangle after a set that adds
  // a member, because the vector can reallocate.
  const Value& get(const std::string& key) const { return members_[index_.at(key)].value; }
  // Replacing a value keeps the member's place and a new key goes to the end. Members are never
  // removed one by one, so the positions held in index_ stay right.
  void set(const std::string& key, Value value) {
    auto found = index_.find(key);
    if (found != index_.end()) {
      members_[found->second].value = std::move(value);
    } else {
      index_.emplace(key, members_.size());
      members_.push_back(Member{key, std::move(value)});
    }
  }
  std::size_t size() const { return members_.size(); }
  const std::vector<Member>& members() const { return members_; }
  // Goes through set to rebuild the index, so a repeated key ends up as one member with the last
  // value.
  void replaceAll(std::vector<Member> members) {
    members_.clear();
    index_.clear();
    for (auto& member : members)
      set(member.key, std::move(member.value));
  }
  Value build() const { return Value::object(members_); }

 private:
  std::vector<Member> members_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Holds the state of one validation pass: the number of repairs and the growing story map. run
// drives it in a fixed order, because item repair looks up stories and adds new ones. Most methods
// take a stored value and return a repaired copy, starting from the original record so that fields
// they do not know survive.
class Repairer {
 public:
  ValidationResult run(const Value& json);

 private:
  void count() { ++repairs_; }

  void clampNumber(ObjectBuilder& record, std::string_view key, double low, double high,
                   double fallback);
  Value repairStory(const std::string& key, const Value& story);
  Value repairParagraph(const Value& paragraph);
  Value repairItems(const Value& list, std::size_t depth);
  void repairItemInto(const Value& item, std::size_t depth, std::vector<Value>& out);
  void repairTable(ObjectBuilder& table);
  Value repairContainer(const Value& container);
  std::string ensureStory(const Value& storyId, const std::string* frameId);

  std::size_t repairs_ = 0;
  IndexedRecord stories_{Value::object()};
};

// Leaves a number within range untouched and uncounted. An opacity of 1.5 becomes 1 and a missing
// one becomes the fallback; either way that is one repair.
void Repairer::clampNumber(ObjectBuilder& record, std::string_view key, double low, double high,
                           double fallback) {
  const Value* value = record.find(key);
  if (isFiniteNumber(value)) {
    double x = value->asNumber();
    double clamped = std::min(high, std::max(low, x));
    if (clamped != x) {
      record.set(key, clamped);
      count();
    }
  } else {
    record.set(key, fallback);
    count();
  }
}

// Nothing in here is counted: runs without a text string are dropped and bad styles or property
// sets replaced silently, so the warning does not reflect them.
Value Repairer::repairParagraph(const Value& paragraph) {
  ObjectBuilder out(paragraph);
  if (!paragraph["props"].isObject()) out.set("props", Value::object());
  const Value* styleId = paragraph.find("styleId");
  if (!styleId || !(styleId->isNull() || styleId->isString())) out.set("styleId", nullptr);
  std::vector<Value> runs;
  for (const auto& run : paragraph["runs"].elements()) {
    if (!run.isObject() || !run["text"].isString()) continue;
    const Value* runStyle = run.find("styleId");
    bool goodStyle = runStyle && (runStyle->isNull() || runStyle->isString());
    // A sound run is passed on as it is, without the cost of rebuilding the record.
    if (run["props"].isObject() && goodStyle) {
      runs.push_back(run);
      continue;
    }
    ObjectBuilder fixed(run);
    if (!run["props"].isObject()) fixed.set("props", Value::object());
    if (!goodStyle) fixed.set("styleId", nullptr);
    runs.push_back(std::move(fixed).build());
  }
  if (runs.empty()) runs.push_back(emptyRun());
  out.set("runs", Value::array(std::move(runs)));
  return std::move(out).build();
}

Value Repairer::repairStory(const std::string& key, const Value& story) {
  ObjectBuilder out(story);
  // The key in the story map is what items refer to, so it wins over an id stored inside the
  // story.
  if (story["id"] != Value(key)) {
    out.set("id", key);
    count();
  }
  if (story["frameIds"].isArray()) {
    std::vector<Value> ids;
    for (const auto& id : story["frameIds"].elements()) {
      // Entries that are not strings vanish without being counted; only a frameIds that is no
      // array at all counts as a repair.
      if (id.isString()) ids.push_back(id);
    }
    out.set("frameIds", Value::array(std::move(ids)));
  } else {
    out.set("frameIds", Value::array());
    count();
  }
  // Counts a missing or mistyped list once. An empty array is not counted, though it too receives
  // an empty paragraph below.
  if (!story["paragraphs"].isArray()) count();
  std::vector<Value> paragraphs;
  for (const auto& paragraph : story["paragraphs"].elements()) {
    if (paragraph.isObject()) paragraphs.push_back(repairParagraph(paragraph));
  }
  if (paragraphs.empty()) paragraphs.push_back(emptyParagraph());
  out.set("paragraphs", Value::array(std::move(paragraphs)));
  return std::move(out).build();
}

// Returns the id of a story that exists for certain, creating an empty one if the reference leads
// nowhere. It needs stories_ to be filled already, and new stories reach the document only if
// stories_ is built after the last call. A null frameId, as used for table cells, leaves the new
// story without frames.
std::string Repairer::ensureStory(const Value& storyId, const std::string* frameId) {
  if (storyId.isString() && stories_.has(storyId.asString())) return storyId.asString();
  // With three stories the new id is "story_repaired_3"; if the file already uses that name,
  // underscores are added until it is free.
  std::string id = "story_repaired_" + std::to_string(stories_.size());
  while (stories_.has(id))
    id += '_';
  Value frames = frameId ? Value::array({Value(*frameId)}) : Value::array();
  stories_.set(id, Value::object({{"id", id},
                                  {"frameIds", frames},
                                  {"paragraphs", Value::array({emptyParagraph()})}}));
  count();
  return id;
}

// Rebuilds the cells as a full grid of rows by cols: surplus cells fall away and missing ones are
// created. repairItemInto has already made sure that rows and cols are arrays with at least one
// entry.
void Repairer::repairTable(ObjectBuilder& table) {
  // Copies rather than pointers into the builder, since the builder is changed further down.
  const Value rows = table.find("rows") ? *table.find("rows") : Value();
  const Value cols = table.find("cols") ? *table.find("cols") : Value();
  const Value cells = table.find("cells") ? *table.find("cells") : Value();
  const std::size_t rowCount = rows.size(), colCount = cols.size();
  std::vector<Value> rebuiltRows;
  rebuiltRows.reserve(rowCount);
  for (std::size_t r = 0; r < rowCount; ++r) {
    std::vector<Value> row;
    row.reserve(colCount);
    for (std::size_t c = 0; c < colCount; ++c) {
      const Value& existing = cells[r][c];
      ObjectBuilder cell;
      if (existing.isObject()) {
        cell = ObjectBuilder(existing);
      } else {
        count();
        // A placeholder that the ensureStory call below settles. If that call has to create a
        // story it counts again, so one missing cell can add two repairs.
        cell.set("storyId", "")
            .set("rowSpan", 1)
            .set("colSpan", 1)
            .set("merged", false)
            .set("fill", Value::object({{"type", "none"}}))
            .set("insets", Value::object({{"top", 3}, {"right", 4}, {"bottom", 3}, {"left", 4}}))
            .set("verticalAlign", "top");
      }
      const Value* storyId = cell.find("storyId");
      cell.set("storyId", ensureStory(storyId ? *storyId : Value(), nullptr));
      // Keeps a span from reaching past the edge of the table, without counting it: in a table of
      // 4 rows, a rowSpan of 5 in row index 2 becomes 2. The upper bound is at least 1 here, as r
      // and c lie inside the grid.
      auto clampSpan = [&](std::string_view key, double high) {
        const Value* span = cell.find(key);
        double value = isFiniteNumber(span) ? span->asNumber() : 1;
        cell.set(key, std::min(high, std::max(1.0, value)));
      };
      clampSpan("rowSpan", static_cast<double>(rowCount - r));
      clampSpan("colSpan", static_cast<double>(colCount - c));
      row.push_back(std::move(cell).build());
    }
    rebuiltRows.push_back(Value::array(std::move(row)));
  }
  table.set("cells", Value::array(std::move(rebuiltRows)));

  const Value* bordersValue = table.find("borders");
  Value borders = bordersValue && bordersValue->isObject() ? *bordersValue : Value::object();
  // The parameter hides the count method, and replaced rules are not counted as repairs.
  auto rebuildRules = [&](const Value& existing, std::size_t count) {
    std::vector<Value> rules;
    rules.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const Value& rule = existing[i];
      rules.push_back(rule.isObject() ? rule : Value::object({{"color", nullptr}, {"width", 0}}));
    }
    return Value::array(std::move(rules));
  };
  ObjectBuilder rebuiltBorders(borders);
  // Rules lie on both outer edges as well as between cells, so 3 rows need 4 horizontal rules.
  // Longer lists are cut to this length and shorter ones filled with rules of zero width.
  rebuiltBorders.set("horizontal", rebuildRules(borders["horizontal"], rowCount + 1));
  rebuiltBorders.set("vertical", rebuildRules(borders["vertical"], colCount + 1));
  table.set("borders", std::move(rebuiltBorders).build());
}

// Appends to out instead of returning a value, because one item may yield none, one or several:
// unusable items are dropped, and a group nested too deeply is replaced by its children.
void Repairer::repairItemInto(const Value& item, std::size_t depth, std::vector<Value>& out) {
  if (!item.isObject() || !item["id"].isString() || !item["type"].isString()) {
    count();
    return;
  }
  // Changes go into record while item keeps the stored values, so the checks below still see the
  // original. An unknown type passes through with only these common fields repaired.
  ObjectBuilder record(item);
  clampNumber(record, "x", -ITEM_POSITION_LIMIT, ITEM_POSITION_LIMIT, 0);
  clampNumber(record, "y", -ITEM_POSITION_LIMIT, ITEM_POSITION_LIMIT, 0);
  clampNumber(record, "width", 0, ITEM_SIZE_LIMIT, 1);
  clampNumber(record, "height", 0, ITEM_SIZE_LIMIT, 1);
  clampNumber(record, "rotation", -ROTATION_LIMIT, ROTATION_LIMIT, 0);
  clampNumber(record, "opacity", 0, 1, 1);
  // A missing wrap is filled in silently and does not add to the repair count.
  if (!item["wrap"].isObject()) {
    record.set("wrap", Value::object({{"mode", "none"}, {"offset", 0}}));
  }
  // The field is optional, so a bad value is removed instead of being replaced by a default.
  if (item.has("altText") && !item["altText"].isString()) {
    record.remove("altText");
    count();
  }
  const std::string& type = item["type"].asString();
  if (type == "group") {
    if (item.has("angle")) clampNumber(record, "angle", -ROTATION_LIMIT, ROTATION_LIMIT, 0);
    // Children are repaired before the depth test, so deeper groups have already dissolved when
    // this one is examined. With 66 nested groups, those at depths 65 and 64 dissolve and the
    // innermost items end up in the group at depth 63.
    Value children = repairItems(item["children"], depth + 1);
    if (depth >= GROUP_DEPTH_LIMIT) {
      // Too deep: the group dissolves and its children take its place.
      count();
      for (const auto& child : children.elements())
        out.push_back(child);
      return;
    }
    record.set("children", std::move(children));
  } else if (type == "text") {
    // Passing the item's id links a newly made story back to this frame. The frameIds of a story
    // that already exists are left as they are.
    record.set("storyId", ensureStory(item["storyId"], &item["id"].asString()));
  } else if (type == "table") {
    const Value& rows = item["rows"];
    const Value& cols = item["cols"];
    // Without rows, columns or a cell array there is no grid to rebuild, so the whole table is
    // dropped and counted once.
    if (!rows.isArray() || rows.empty() || !cols.isArray() || cols.empty() ||
        !item["cells"].isArray()) {
      count();
      return;
    }
    repairTable(record);
  }
  out.push_back(std::move(record).build());
}

Value Repairer::repairItems(const Value& list, std::size_t depth) {
  if (!list.isArray()) {
    count();
    return Value::array();
  }
  std::vector<Value> out;
  out.reserve(list.size());
  for (const auto& item : list.elements())
    repairItemInto(item, depth, out);
  return Value::array(std::move(out));
}

// Serves pages, masters and left master sides alike, since each of them carries items and guides.
// Missing guides become an empty array without being counted.
Value Repairer::repairContainer(const Value& container) {
  ObjectBuilder out(container);
  out.set("items", repairItems(container["items"], 0));
  if (!container["guides"].isArray()) out.set("guides", Value::array());
  return std::move(out).build();
}

// Works through the numbered steps in order and writes its results into doc, a copy of json. Later
// steps depend on earlier ones: sections need the page ids, items need the repaired stories, and
// the warning needs the final count. Throws DocumentError if the format marker, pages or setup are
// unusable.
ValidationResult Repairer::run(const Value& json) {
  // 1-3: the refusals that need only the root.
  if (!json.isObject() || json["format"] != Value("brisle-dtp")) {
    throw DocumentError(MESSAGE_NOT_A_DOCUMENT);
  }
  ValidationResult result;
  const Value& version = json["version"];
  // A newer document is still opened, and step 16 leaves its higher version number in place.
  if (version.isNumber() && version.asNumber() > CURRENT_SCHEMA_VERSION) {
    result.warnings.push_back("Document was created by a newer version (v" +
                              formatJsonNumber(version.asNumber()) +
                              "); some features may be lost.");
  }
  if (!json["pages"].isArray() || json["pages"].empty()) throw DocumentError(MESSAGE_NO_PAGES);

  ObjectBuilder doc(json);
  // 4-5: the top-level collections.
  for (const char* key : {"stories", "paragraphStyles", "characterStyles", "assets"}) {
    // The steps below read these collections back from doc, not json, and so can count on finding
    // an object there.
    if (!json[key].isObject()) {
      doc.set(key, Value::object());
      count();
    }
  }
  if (!json["swatches"].isArray()) {
    doc.set("swatches", Value::array());
    count();
  }
  if (!json["masters"].isArray()) {
    doc.set("masters", Value::array());
    count();
  }
  if (!json["meta"].isObject()) {
    doc.set(
        "meta",
        Value::object(
            {{"title", ""}, {"author", ""}, {"lang", "en"}, {"created", ""}, {"modified", ""}}));
    count();
  }

  // 6: assets need a record with a string media type.
  {
    std::vector<Member> kept;
    for (const auto& member : doc.find("assets")->members()) {
      // A record that fails is dropped, after which the loader no longer looks for its bytes.
      if (member.value.isObject() && member.value["mime"].isString()) {
        kept.push_back(member);
      } else {
        count();
      }
    }
    doc.set("assets", Value::object(std::move(kept)));
  }
  // 7: styles must be records with record-valued property sets.
  auto repairStyles = [&](const char* key, bool hasPara) {
    std::vector<Member> kept;
    for (const auto& member : doc.find(key)->members()) {
      const Value& style = member.value;
      if (!style.isObject()) {
        count();
        continue;
      }
      // Only paragraph styles need "para". Filling in a missing property set is not counted,
      // whereas dropping a style that is no object is.
      bool good = style["char"].isObject() && (!hasPara || style["para"].isObject());
      if (good) {
        kept.push_back(member);
        continue;
      }
      ObjectBuilder fixed(style);
      if (hasPara && !style["para"].isObject()) fixed.set("para", Value::object());
      if (!style["char"].isObject()) fixed.set("char", Value::object());
      kept.push_back(Member{member.key, std::move(fixed).build()});
    }
    doc.set(key, Value::object(std::move(kept)));
  };
  repairStyles("paragraphStyles", true);
  repairStyles("characterStyles", false);

  // 8-12: page setup.
  const Value& setupValue = json["setup"];
  if (!setupValue.isObject()) throw DocumentError(MESSAGE_NO_SETUP);
  ObjectBuilder setup(setupValue);
  {
    // Width and height share one flag, so two bad measures count as a single repair.
    bool changed = false;
    auto pageSize = [&](const char* key, double fallback) {
      const Value& v = setupValue[key];
      // A size out of range is clamped, so 20000 becomes 14400, while a value that is not a number
      // takes the default.
      double size =
          v.isNumber() ? std::min(PAGE_SIZE_MAX, std::max(PAGE_SIZE_MIN, v.asNumber())) : fallback;
      if (!v.isNumber() || size != v.asNumber()) {
        changed = true;
        setup.set(key, size);
      }
    };
    pageSize("width", DEFAULT_PAGE_WIDTH);
    pageSize("height", DEFAULT_PAGE_HEIGHT);
    if (changed) count();
  }
  const std::string& binding = setupValue["binding"].asString();
  bool knownBinding = binding == "none" || binding == "saddle" || binding == "side";
  std::string bindingValue = knownBinding ? binding : "none";
  setup.set("binding", bindingValue);
  setup.set("bindingEdge", setupValue["bindingEdge"] == Value("right") ? "right" : "left");
  const Value& booklet = setupValue["booklet"];
  bool goodBooklet = booklet.isObject() && booklet["sheetWidth"].isNumber() &&
                     booklet["sheetHeight"].isNumber() && booklet["creep"].isNumber();
  // The booklet settings are kept only if all three numbers are present; otherwise the field
  // becomes null.
  setup.set("booklet", goodBooklet ? booklet : Value());
  // A saddle or side binding forces facing pages on, whatever the file says. This uses the
  // corrected binding, so an unknown name does not trigger it.
  setup.set("facingPages", setupValue["facingPages"].isTrue() || bindingValue != "none");
  doc.set("setup", std::move(setup).build());

  // 13-14: pages and masters, field by field.
  std::vector<Value> pages;
  std::unordered_set<std::string> pageIds;
  for (const auto& page : json["pages"].elements()) {
    if (!page.isObject()) continue;  // dropped in step 18, not counted
    pages.push_back(page.with("suppressFolio", page["suppressFolio"].isTrue()));
    // Collected here because the section check below accepts only start pages that exist.
    if (page["id"].isString()) pageIds.insert(page["id"].asString());
  }
  std::vector<Value> masters;
  for (const auto& master : doc.find("masters")->elements()) {
    if (!master.isObject()) continue;
    const Value& left = master["left"];
    // A left side needs both lists to be usable; if either is missing the side is set to null and
    // not repaired.
    bool goodLeft = left.isObject() && left["items"].isArray() && left["guides"].isArray();
    masters.push_back(goodLeft ? master : master.with("left", nullptr));
  }

  // 15: sections survive only when they can govern a page.
  {
    static const std::unordered_set<std::string> FORMATS = {"decimal", "lower-roman", "upper-roman",
                                                            "lower-alpha", "upper-alpha"};
    std::vector<Value> sections;
    for (const auto& section : json["sections"].elements()) {
      // A section that fails any of these tests is dropped without being counted. Its start page
      // must be among the ids gathered above.
      if (!section.isObject() || !section["id"].isString() ||
          !pageIds.count(section["startPageId"].asString()) || !section["startPageId"].isString() ||
          !section["numberStart"].isNumber() || !FORMATS.count(section["format"].asString())) {
        continue;
      }
      ObjectBuilder rebuilt(section);
      rebuilt.set("name", section["name"].asString());
      rebuilt.set("prefix", cutToUtf16Units(section["prefix"].asString(), SECTION_PREFIX_LIMIT));
      // Clamped before rounding, so that roundHalfUp sees no negative value: -3 gives 0, 2.5 gives
      // 3 and 150000 gives 99999.
      double start = std::min(SECTION_NUMBER_MAX, std::max(0.0, section["numberStart"].asNumber()));
      rebuilt.set("numberStart", roundHalfUp(start));
      sections.push_back(std::move(rebuilt).build());
    }
    doc.set("sections", Value::array(std::move(sections)));
  }

  // 16: schema version.
  if (!version.isNumber() || version.asNumber() < CURRENT_SCHEMA_VERSION) {
    doc.set("version", CURRENT_SCHEMA_VERSION);
  }

  // 17: stories.
  {
    std::vector<Member> kept;
    for (const auto& member : doc.find("stories")->members()) {
      if (!member.value.isObject()) {
        count();
        continue;
      }
      kept.push_back(Member{member.key, repairStory(member.key, member.value)});
    }
    // Must happen before any item is repaired, because ensureStory would otherwise find no story
    // and create empty ones for valid references.
    stories_.replaceAll(std::move(kept));
  }

  // 18-19: items of every page, master and left master side.
  if (pages.empty()) throw DocumentError(MESSAGE_NO_PAGES);
  for (auto& page : pages)
    page = repairContainer(page);
  for (auto& master : masters) {
    master = repairContainer(master);
    // The left side is a container of its own within the master, so its items need a separate
    // pass.
    if (master["left"].isObject()) master = master.with("left", repairContainer(master["left"]));
  }
  doc.set("pages", Value::array(std::move(pages)));
  doc.set("masters", Value::array(std::move(masters)));
  // Built only now, so that the stories ensureStory added for text frames and table cells are
  // included.
  doc.set("stories", stories_.build());

  // 20: one warning for all repairs.
  if (repairs_ > 0) {
    result.warnings.push_back("The document contained " + std::to_string(repairs_) +
                              " invalid or out-of-range value(s) that were repaired.");
  }
  result.doc = std::move(doc).build();
  return result;
}

}  // namespace

// Uses a fresh Repairer for each call, so neither counts nor stories carry over from one document
// to the next.
ValidationResult validateDocument(const Value& json) {
  return Repairer().run(json);
}

}  // namespace brisle::model
