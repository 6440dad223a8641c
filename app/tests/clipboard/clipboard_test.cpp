/*
 * Tests copying, cutting and pasting through an Editor, and the JSON text that carries a payload
 * between programs. The fixture builds a page with a two-paragraph text frame and a picture, and
 * its helpers select a text range or whole items. Most tests then copy, optionally pass the
 * payload through JSON, paste, and read the result back from the document and the selection.
 * ClipboardSession cases also cover what is remembered from the last copy or cut. The JSON tests
 * at the end feed in broken input directly.
 */
#include "brisle/editor/clipboard.h"

#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/model/draft.h"
#include "brisle/model/insertion.h"
#include "brisle/model/items.h"
#include "brisle/model/json.h"
#include "brisle/model/story_ops.h"
#include "brisle/model/text.h"

namespace brisle::editor {
namespace {

using model::Value;

// Every byte value, so Base64 and the JSON text are exercised fully.
model::Bytes allBytes() {
  model::Bytes bytes(256);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// A page with a text frame ("Hello bold world", "bold" bold) and a picture.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string page = editor.activeContainerId();
    // The bytes go in under the same id that the picture inserted below refers to.
    editor.assets().set("img_000000000001", allBytes());
    editor.apply("Setup", [&](model::Draft& draft) {
      frameId = model::insertTextBoxItem(draft, page, "Hello bold world\nSecond line");
      model::PictureInsertion picture;
      picture.assetId = "img_000000000001";
      picture.fileName = "dot.png";
      picture.pixels = model::Size{4, 3};
      picture.byteLength = 256;
      pictureId = model::insertPictureItem(draft, page, picture);
      // This local hides the fixture's member of the same name, which is set only after the edit,
      // from the resulting document.
      std::string storyId = model::getItem(draft.current(), frameId)["storyId"].asString();
      Value story = draft.get({"stories", storyId});
      model::PropsUpdate bold;
      bold.set = Value::object({{"fontWeight", 700}});
      // "Hello " takes offsets 0 to 5, so 6 to 10 covers exactly "bold". The change is made on a
      // local story value, which must be written back to the draft.
      model::setRunProps(story, {0, 6}, {0, 10}, bold);
      draft.set({"stories", storyId}, story);
    });
    storyId = model::getItem(editor.doc(), frameId)["storyId"].asString();
  }

  // Positions are a paragraph index and an offset within that paragraph. The frame is selected
  // along with the text range, and equal anchor and focus make a plain caret.
  void selectText(model::TextPosition anchor, model::TextPosition focus) {
    auto position = [](model::TextPosition p) {
      return Value::object({{"para", p.para}, {"offset", p.offset}});
    };
    editor.select(Value::object({{"itemIds", Value::array({Value(frameId)})},
                                 {"text", Value::object({{"storyId", storyId},
                                                         {"frameId", frameId},
                                                         {"anchor", position(anchor)},
                                                         {"focus", position(focus)}})}}));
  }

  void selectItems(std::vector<std::string> ids) {
    std::vector<Value> list(ids.begin(), ids.end());
    editor.select(Value::object({{"itemIds", Value::array(std::move(list))}}));
  }

  std::string text() const { return model::storyText(editor.doc()["stories"][storyId]); }

  std::size_t itemCount() const { return editor.doc()["pages"][0]["items"].size(); }

  Editor editor{Services{}};
  std::string frameId, pictureId, storyId;
};

TEST_F(Clipboard, ACollapsedCaretCopiesNothing) {
  selectText({0, 3}, {0, 3});
  EXPECT_FALSE(copySelection(editor).has_value());
  ClipboardSession session;
  // Even with the cut flag set, an empty range must neither delete text nor leave anything
  // remembered.
  EXPECT_FALSE(session.copyOrCut(editor, true).has_value());
  EXPECT_FALSE(session.remembered().has_value());
  EXPECT_EQ(text(), "Hello bold world\nSecond line");
}

TEST_F(Clipboard, TextPayloadsKeepTheirFormattingThroughThePrivateFormat) {
  // The range starts at "bold" and ends after "Second", so it cuts into both paragraphs and
  // crosses the break between them.
  selectText({0, 6}, {1, 6});
  std::optional<ClipboardPayload> copied = copySelection(editor);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->plainText, "bold world\nSecond");
  std::optional<ClipboardPayload> read = readClipboardJson(writeClipboardJson(*copied));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->plainText, copied->plainText);
  // Compared as JSON text, so a difference in run splits or properties would show as well as one
  // in the words.
  EXPECT_EQ(model::toJson(read->paragraphs), model::toJson(copied->paragraphs));
  EXPECT_EQ(clipboardHtml(*copied), "<p><b>bold</b> world</p><p>Second</p>");

  selectText({1, 0}, {1, 0});
  ASSERT_TRUE(pastePayload(editor, *read));
  // The caret stood at the start of the second paragraph, so the first pasted paragraph has
  // nothing before it and the last one, "Second", runs into "Second line".
  EXPECT_EQ(text(), "Hello bold world\nbold world\nSecondSecond line");
  const Value& pasted = editor.doc()["stories"][storyId]["paragraphs"][1];
  EXPECT_EQ(pasted["runs"][0]["text"].asString(), "bold");
  EXPECT_EQ(pasted["runs"][0]["props"]["fontWeight"].asNumber(), 700);
  EXPECT_EQ(editor.history().undoLabel(), std::optional<std::string>("Paste"));
  // The caret ends after the pasted text.
  EXPECT_EQ(editor.selection()["text"]["focus"]["para"].asNumber(), 2);
  EXPECT_EQ(editor.selection()["text"]["focus"]["offset"].asNumber(), 6);
}

TEST_F(Clipboard, ItemPayloadsCarryStoriesAndPictureBytesThroughThePrivateFormat) {
  selectItems({frameId, pictureId});
  std::optional<ClipboardPayload> copied = copySelection(editor);
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->plainText, "Hello bold world\nSecond line");
  std::string json = writeClipboardJson(*copied);
  // The "__u8" member marks the encoded picture bytes, so finding it shows that they are in the
  // JSON and not just referred to by id.
  EXPECT_NE(json.find("\"__u8\""), std::string::npos);
  std::optional<ClipboardPayload> read = readClipboardJson(json);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->items.size(), 2u);
  EXPECT_EQ(read->assetData.at("img_000000000001"), allBytes());
  EXPECT_TRUE(read->stories.has(storyId));
  EXPECT_TRUE(read->assets.has("img_000000000001"));

  // Into another editor, which has neither the story nor the picture.
  Editor other{Services{}};
  ASSERT_TRUE(pastePayload(other, *read));
  ASSERT_EQ(other.selection()["itemIds"].size(), 2u);
  // The story is reached through the pasted frame's own storyId, so the check does not depend on
  // the id it had in the first editor.
  Value frame = model::getItem(other.doc(), other.selection()["itemIds"][0].asStringView());
  EXPECT_EQ(model::storyText(other.doc()["stories"][frame["storyId"].asStringView()]),
            "Hello bold world\nSecond line");
  // The bytes in the asset store and the record in the document are separate, and a usable picture
  // needs both.
  ASSERT_TRUE(other.assets().has("img_000000000001"));
  EXPECT_EQ(*other.assets().get("img_000000000001"), allBytes());
  EXPECT_TRUE(other.doc()["assets"].has("img_000000000001"));
}

TEST_F(Clipboard, PastingTwicePlacesBothCopiesAtTheSameOffset) {
  selectItems({frameId});
  std::optional<ClipboardPayload> copied = copySelection(editor);
  ASSERT_TRUE(copied.has_value());
  Value original = model::getItem(editor.doc(), frameId);
  std::vector<Value> copies;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pastePayload(editor, *copied));
    copies.push_back(model::getItem(editor.doc(), editor.selection()["itemIds"][0].asStringView()));
  }
  EXPECT_NE(copies[0]["id"], copies[1]["id"]);
  // Each copy needs its own story, or editing one frame would change the other.
  EXPECT_NE(copies[0]["storyId"], copies[1]["storyId"]);
  for (const Value& copy : copies) {
    // Both copies are measured from the copied item: the second also lies 12 points from the
    // original, not 24.
    EXPECT_EQ(copy["x"].asNumber(), original["x"].asNumber() + 12);
    EXPECT_EQ(copy["y"].asNumber(), original["y"].asNumber() + 12);
  }
}

TEST_F(Clipboard, ACutPictureComesBackWithItsBytes) {
  selectItems({pictureId});
  ClipboardSession session;
  ASSERT_TRUE(session.copyOrCut(editor, true).has_value());
  // The cut has to remove the item first; otherwise the paste below would prove nothing.
  EXPECT_TRUE(model::getItem(editor.doc(), pictureId).isNull());
  // The bytes left the store with the publication they belonged to.
  editor.replaceDocument(editor.doc(), model::AssetStore(), std::nullopt);
  // The editor now has an empty asset store, so the bytes can only come from what the session
  // remembered.
  ASSERT_TRUE(session.pasteRemembered(editor));
  EXPECT_EQ(*editor.assets().get("img_000000000001"), allBytes());
}

TEST_F(Clipboard, PlainTextBecomesAFrameOrTypedTextOrTheRememberedPayload) {
  ClipboardSession session;
  std::size_t before = itemCount();
  // Text of nothing but white space adds no frame, and the call reports that nothing was pasted.
  EXPECT_FALSE(session.pasteText(editor, "  \n\t "));
  EXPECT_EQ(itemCount(), before);

  ASSERT_TRUE(session.pasteText(editor, "From\r\nelsewhere"));
  EXPECT_EQ(itemCount(), before + 1);
  Value frame = model::getItem(editor.doc(), editor.selection()["itemIds"][0].asStringView());
  // The Windows line ending is reduced to a single "\n", so it gives one paragraph break.
  EXPECT_EQ(model::storyText(editor.doc()["stories"][frame["storyId"].asStringView()]),
            "From\nelsewhere");
  const Value& setup = editor.doc()["setup"];
  // Twice the left edge plus the width equals the page width only when the frame is centred across
  // the page.
  EXPECT_DOUBLE_EQ(frame["x"].asNumber() * 2 + frame["width"].asNumber(),
                   setup["width"].asNumber());
  // The width is 60 percent of the page, at most 360: a page 595 wide gives 357, and one 612 wide
  // gives 360 instead of 367.2.
  EXPECT_DOUBLE_EQ(frame["width"].asNumber(), std::min(setup["width"].asNumber() * 0.6, 360.0));

  // With the canvas focused, around the middle of what it shows.
  ASSERT_TRUE(
      session.pasteOffer(editor, {std::nullopt, "Centred", std::nullopt, model::Point{300, 400}}));
  Value centred = model::getItem(editor.doc(), editor.selection()["itemIds"][0].asStringView());
  // The left edge lies 120 to the left of the given point and the top 50 above it.
  EXPECT_DOUBLE_EQ(centred["x"].asNumber(), 180);
  EXPECT_DOUBLE_EQ(centred["y"].asNumber(), 350);
  EXPECT_DOUBLE_EQ(centred["width"].asNumber(), CANVAS_PASTE_WIDTH);

  // With a range selected, plain text replaces it and no new frame is made: "bold" gives way to
  // "plain".
  selectText({0, 6}, {0, 10});
  ASSERT_TRUE(session.pasteText(editor, "plain"));
  EXPECT_EQ(text(), "Hello plain world\nSecond line");

  // Copied here, pasted back from another program's plain text.
  selectText({0, 0}, {0, 5});
  ASSERT_TRUE(session.copyOrCut(editor, false).has_value());
  selectText({1, 0}, {1, 0});
  // The offer has no private payload, but its plain text equals what this session copied just
  // before.
  ASSERT_TRUE(session.pasteOffer(editor, {std::nullopt, "Hello", "<p>Hello</p>"}));
  EXPECT_EQ(text(), "Hello plain world\nHelloSecond line");
}

TEST_F(Clipboard, HtmlFromABrowserBecomesFormattedParagraphsWhileEditing) {
  ClipboardSession session;
  selectText({1, 0}, {1, 0});
  ClipboardOffer offer{std::nullopt, "Title\nSome bold text\nOne",
                       "<h1>Title</h1><p>Some <b>bold</b> text</p><ul><li>One</li></ul>"};
  ASSERT_TRUE(session.pasteOffer(editor, offer));
  const Value& paragraphs = editor.doc()["stories"][storyId]["paragraphs"];
  // The first pasted paragraph joins the one at the caret; the others keep
  // their own styles.
  ASSERT_EQ(paragraphs.size(), 4u);
  EXPECT_EQ(model::paragraphText(paragraphs[1]), "Title");
  EXPECT_EQ(model::paragraphText(paragraphs[2]), "Some bold text");
  bool boldFound = false;
  // The runs are searched instead of taken by index, so the test does not depend on how the
  // paragraph is split. Any weight from 600 up counts as bold.
  for (const Value& run : paragraphs[2]["runs"].elements())
    boldFound = boldFound || (run["text"].asStringView() == "bold" &&
                              run["props"]["fontWeight"].asNumber() >= 600);
  EXPECT_TRUE(boldFound);
  // The last pasted paragraph takes in the text that followed the caret, and its bullet style wins
  // over the style of that text.
  EXPECT_EQ(model::paragraphText(paragraphs[3]), "OneSecond line");
  EXPECT_EQ(paragraphs[3]["styleId"].asString(), "ps_bullet");
  // The paragraph at the caret had text, so it kept its own style.
  EXPECT_TRUE(paragraphs[1]["styleId"].isNull());

  // Into an empty paragraph, a heading stays a heading.
  selectText({3, 14}, {3, 14});
  ASSERT_TRUE(pastePlainString(editor, "\n"));
  ASSERT_TRUE(session.pasteOffer(editor, {std::nullopt, "Title", "<h1>Title</h1>"}));
  EXPECT_EQ(editor.doc()["stories"][storyId]["paragraphs"][4]["styleId"].asString(), "ps_h1");
}

TEST(ClipboardJson, AnythingButAPayloadReadsAsNoPayload) {
  // The cases range from text that is no JSON, through a wrong root, a wrong or missing kind and a
  // missing plainText, to members of the wrong type.
  const char* cases[] = {
      "",
      "not json",
      "[]",
      R"({"kind":"other","plainText":"x"})",
      R"({"plainText":"x"})",
      R"({"kind":"brisle-clipboard"})",
      R"({"kind":"brisle-clipboard","items":{"a":1},"plainText":"x"})",
      R"({"kind":"brisle-clipboard","paragraphs":[1,2],"plainText":"x"})",
      R"({"kind":"brisle-clipboard","items":[],"stories":[],"plainText":"x"})",
  };
  for (const char* json : cases)
    EXPECT_FALSE(readClipboardJson(json).has_value()) << json;
  // The filler alone is as long as the limit, so the wrapper takes the text over it. It is
  // otherwise well formed, which leaves its length as the reason for the refusal.
  std::string huge =
      R"({"kind":"brisle-clipboard","plainText":")" + std::string(MAX_CLIPBOARD_JSON, 'x') + "\"}";
  EXPECT_FALSE(readClipboardJson(huge).has_value());
}

TEST(ClipboardJson, DamagedItemsAreRepairedBeforeTheyArePasted) {
  // Each entry has its own damage: a word for x and a negative width, a storyId with no story, an
  // item without an id, a story whose paragraphs are a number, and asset data in the wrong form.
  std::optional<ClipboardPayload> read = readClipboardJson(
      R"({"kind":"brisle-clipboard","plainText":"","items":[)"
      R"({"id":"shape_000000000001","type":"shape","x":"left","y":5,"width":-5,"height":20},)"
      R"({"id":"text_000000000002","type":"text","x":0,"y":0,"width":9,"height":9,"storyId":"story_gone"},)"
      R"({"type":"shape"}],"stories":{"story_x":{"paragraphs":7}},"assets":{},)"
      R"("assetData":{"img_000000000009":{"__u8":"%%%"},"img_00000000000a":[1,2]}})");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->items.size(), 2u);  // the item without an id is dropped
  // The fallback of -1 makes a missing or non-numeric member fail the test instead of passing as
  // 0.
  EXPECT_EQ(read->items[0]["x"].asNumber(-1), 0);
  EXPECT_EQ(read->items[0]["width"].asNumber(-1), 0);
  // Whatever storyId the repaired item holds must lead to a story object, as the one it named was
  // not in the payload.
  EXPECT_TRUE(read->stories[read->items[1]["storyId"].asStringView()].isObject());
  EXPECT_TRUE(read->stories["story_x"]["paragraphs"].isArray());
  // A plain array without the "__u8" marker is not taken as bytes, so the entry is left out.
  EXPECT_EQ(read->assetData.count("img_00000000000a"), 0u);
  Editor editor{Services{}};
  // The repaired payload must also work in practice: both remaining items are pasted and end up
  // selected.
  ASSERT_TRUE(pastePayload(editor, *read));
  EXPECT_EQ(editor.selection()["itemIds"].size(), 2u);
}

}  // namespace
}  // namespace brisle::editor
