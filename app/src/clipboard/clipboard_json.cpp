// The private clipboard format and the HTML other programs get.

#include <string_view>

#include "brisle/editor/clipboard.h"
#include "brisle/export/export_svg.h"
#include "brisle/import/images/base64.h"
#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/model/text.h"

namespace brisle::editor {

namespace {

using model::Value;

// Converts a clipboard payload to JSON text and back, and renders it as HTML paragraphs. The
// writer stores paragraphs and items when the payload has them, with picture bytes kept as base64
// records apart from the asset records. The reader takes the opposite path: size limit, parsing, a
// check of the kind and outer shapes, decoding of the bytes, and then repair of the whole content
// as a scratch publication. A failed check or repair gives no payload at all. Nothing is kept
// between calls.
constexpr const char* BYTES_KEY = "__u8";

Value bytesValue(const model::Bytes& bytes) {
  return Value::object({{BYTES_KEY, import::bytesToBase64(bytes)}});
}

// Exactly one member is required, so a record that merely contains the key among others is not
// taken for bytes.
bool isBytesValue(const Value& value) {
  return value.isObject() && value.size() == 1 && value[BYTES_KEY].isString();
}

// A missing value fails here, unlike in recordOfObjects; an empty array passes.
bool arrayOfObjects(const Value& value) {
  if (!value.isArray()) return false;
  for (const Value& element : value.elements())
    if (!element.isObject()) return false;
  return true;
}

// Null passes because a payload may leave out its stories or assets; repairContent then puts an
// empty record in their place.
bool recordOfObjects(const Value& value) {
  if (value.isNull()) return true;
  if (!value.isObject()) return false;
  for (const auto& member : value.members())
    if (!member.value.isObject()) return false;
  return true;
}

// The payload's items, stories, assets and paragraphs as a scratch
// publication goes through validation and repair, so that whatever reaches
// the publication has the shapes every reader of it relies on. Throws
// model::DocumentError when the content cannot be repaired.
void repairContent(ClipboardPayload& payload) {
  Value doc = model::createDocument();
  const Value& page = doc["pages"][0];
  Value stories = payload.stories.isObject() ? payload.stories : Value::object();
  constexpr std::string_view TEXT_STORY = "story_clipboardtxt";
  // The loose paragraphs become a story of their own under a reserved id, since repair works on
  // whole publications. A payload story that already has this id is replaced here.
  if (payload.hasParagraphs())
    stories = stories.with(TEXT_STORY, Value::object({{"id", TEXT_STORY},
                                                      {"frameIds", Value::array()},
                                                      {"paragraphs", payload.paragraphs}}));
  doc = doc.with("pages", Value::array({page.with(
                              "items", payload.items.isArray() ? payload.items : Value::array())}))
            .with("stories", stories)
            .with("assets", payload.assets.isObject() ? payload.assets : Value::object());
  Value repaired = model::validateDocument(doc).doc;
  // Items and paragraphs are read back only where the payload had some, while stories and assets
  // are always replaced and so are records from here on. The helper story is taken out again, or
  // it would travel on as one of the payload's stories.
  if (payload.hasItems()) payload.items = repaired["pages"][0]["items"];
  if (payload.hasParagraphs()) payload.paragraphs = repaired["stories"][TEXT_STORY]["paragraphs"];
  payload.stories = repaired["stories"].without(TEXT_STORY);
  payload.assets = repaired["assets"];
}

// The text is escaped before any tag goes round it; the other order would escape the tags too.
// Tags nest outwards in the order of the tests: weight 700 with italic gives <i><b>text</b></i>. A
// run without a weight counts as 400 and stays plain, and 600 is the first weight that becomes
// bold.
std::string runHtml(const Value& run) {
  std::string text = exporter::escapeSvgText(run["text"].asStringView());
  const Value& props = run["props"];
  if (props["fontWeight"].asNumber(400) >= 600) text = "<b>" + text + "</b>";
  if (props["fontStyle"].asStringView() == "italic") text = "<i>" + text + "</i>";
  if (props["underline"].isTrue()) text = "<u>" + text + "</u>";
  if (props["strikethrough"].isTrue()) text = "<s>" + text + "</s>";
  return text;
}

}  // namespace

std::string writeClipboardJson(const ClipboardPayload& payload) {
  Value record = Value::object({{"kind", CLIPBOARD_KIND}});
  if (payload.paragraphs.isArray()) record = record.with("paragraphs", payload.paragraphs);
  // Items are always written together with stories, assets and assetData, even when these are
  // empty, because items refer to stories and assets by id.
  if (payload.items.isArray()) {
    std::vector<model::Member> data;
    for (const auto& [id, bytes] : payload.assetData)
      data.push_back({id, bytesValue(bytes)});
    record = record.with("items", payload.items)
                 .with("stories", payload.stories.isObject() ? payload.stories : Value::object())
                 .with("assets", payload.assets.isObject() ? payload.assets : Value::object())
                 .with("assetData", Value::object(std::move(data)));
  }
  return model::toJson(record.with("plainText", payload.plainText));
}

std::optional<ClipboardPayload> readClipboardJson(std::string_view json) {
  // Checked before parsing, so an oversized text costs no parse.
  if (json.size() > MAX_CLIPBOARD_JSON) return std::nullopt;
  Value record;
  try {
    record = model::parseJson(json);
  } catch (const model::JsonError&) {
    return std::nullopt;
  }
  if (!record.isObject() || record["kind"] != Value(CLIPBOARD_KIND)) return std::nullopt;
  ClipboardPayload payload;
  payload.plainText = record["plainText"].asString();
  // Paragraphs or items of the wrong shape reject the whole payload instead of being dropped, so a
  // paste never inserts half of what was copied.
  if (record.has("paragraphs")) {
    if (!arrayOfObjects(record["paragraphs"])) return std::nullopt;
    payload.paragraphs = record["paragraphs"];
  }
  if (record.has("items")) {
    if (!arrayOfObjects(record["items"]) || !recordOfObjects(record["stories"]) ||
        !recordOfObjects(record["assets"]))
      return std::nullopt;
    payload.items = record["items"];
    payload.stories = record["stories"];
    payload.assets = record["assets"];
    const Value& data = record["assetData"];
    // Here a malformed entry is merely skipped: its asset record stays in the payload without
    // bytes.
    if (data.isObject())
      for (const auto& member : data.members())
        if (isBytesValue(member.value))
          payload.assetData[member.key] =
              import::base64ToBytes(member.value[BYTES_KEY].asStringView());
  }
  try {
    repairContent(payload);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Repair may leave nothing of the items.
  if (!payload.hasParagraphs() && !payload.hasItems() && payload.plainText.empty())
    return std::nullopt;
  return payload;
}

std::string clipboardHtml(const ClipboardPayload& payload) {
  std::string html;
  // Paragraphs win over the plain text, which is used for payloads of items.
  if (payload.hasParagraphs()) {
    for (const Value& paragraph : payload.paragraphs.elements()) {
      html += "<p>";
      for (const Value& run : paragraph["runs"].elements())
        html += runHtml(run);
      html += "</p>";
    }
    return html;
  }
  std::size_t start = 0;
  const std::string& text = payload.plainText;
  // The <= makes the last line count even when it is empty: "a" followed by a newline gives two
  // paragraphs, and an empty text gives one empty paragraph. For "a\nb" start goes 0, 2, 4 and
  // stops, 4 being past the size of 3.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    html +=
        "<p>" + exporter::escapeSvgText(std::string_view(text).substr(start, end - start)) + "</p>";
    start = end + 1;
  }
  return html;
}

}  // namespace brisle::editor
