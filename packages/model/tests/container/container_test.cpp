/*
 * Writes publications to ZIP bytes in memory and reads them back, and also feeds the reader
 * archives assembled by hand. A usable file must return the same JSON and asset bytes. An unusable
 * one must throw a DocumentError with one exact message, and lesser trouble only adds a warning to
 * a load that succeeds. Hand-made archives bypass writeContainer, which lets a test choose entry
 * names, order and contents freely.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "brisle/model/container.h"
#include "brisle/model/json.h"
#include "container/zip_archive.h"
#include "fixtures.h"

namespace brisle::model {
namespace {

using testing::minimalDocument;

Value withAssets(Value doc, const std::string& assetsJson) {
  return doc.with("assets", parseJson(assetsJson));
}

// Puts names, order and compression into one string, so a single comparison covers all three. In
// ZIP, method 0 is stored and 8 is deflate. Each item ends in a space, the last one too, and
// expected strings must repeat it.
std::string entryNames(const Bytes& file) {
  archive::ArchiveReader reader(file);
  std::string names;
  for (const auto& entry : reader.entries()) {
    names += entry.name + ":" + std::to_string(entry.method) + " ";
  }
  return names;
}

// Asks for Deflate on every entry, even a mimetype entry, which writeContainer stores. Tests that
// pass a correct type this way therefore also need the reader to accept one that was not written
// as stored.
Bytes archiveOf(std::vector<std::pair<std::string, std::string>> entries) {
  std::vector<archive::NewEntry> list;
  for (auto& [name, text] : entries) {
    list.push_back({name, std::make_shared<const Bytes>(text.begin(), text.end()),
                    archive::Compression::Deflate});
  }
  return archive::writeArchive(list, 0);
}

// Only DocumentError is caught, so any other exception escapes and fails the calling test.
void expectRefusal(std::span<const std::uint8_t> bytes, const char* message,
                   ContainerReadOptions options = {}) {
  try {
    readContainer(bytes, options);
    // Reached only when readContainer returns. The failure is recorded without leaving the
    // function, so a loop over cases still goes on to the next one.
    ADD_FAILURE() << "expected refusal: " << message;
  } catch (const DocumentError& error) {
    EXPECT_STREQ(error.what(), message);
  }
}

TEST(Container, WritesTheTypeFirstAndAssetsInRecordOrder) {
  Value doc = withAssets(minimalDocument(), R"({
    "img_b": {"id": "img_b", "kind": "image", "mime": "image/jpeg", "name": "b.jpg", "byteLength": 3},
    "img_a": {"id": "img_a", "kind": "image", "mime": "image/png", "name": "a.png", "byteLength": 3},
    "img_c": {"id": "img_c", "kind": "image", "mime": "image/jpeg", "name": "c.jpg", "byteLength": 3},
    "img_gone": {"id": "img_gone", "kind": "image", "mime": "image/png", "name": "x.png", "byteLength": 1}
  })");
  // The store is filled as a, b, c while the records stand as b, a, c, so the expected entry order
  // can only come from the document. img_gone gets no data: writing must still succeed, and the
  // entry is simply left out.
  AssetStore assets;
  assets.set("img_a", Bytes{1, 2, 3});
  assets.set("img_b", Bytes{4, 5, 6});
  assets.set("img_c", Bytes{7, 8, 9});
  Bytes file = writeContainer(doc, assets);

  // A reader that looks only at the first local header finds the type at 38.
  ASSERT_GT(file.size(), 64u);
  // A ZIP local header has 30 fixed bytes followed by the name. The 8 bytes of "mimetype" end at
  // 38 and the 26-byte type ends at 64, within the size asserted above. An extra field after the
  // name would shift the type and fail here.
  EXPECT_EQ(std::memcmp(file.data(), "PK\x03\x04", 4), 0);
  EXPECT_EQ(file[8], 0);  // stored
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 30, 8), "mimetype");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 38, 26),
            "application/vnd.brisle.dtp");
  // With flag bit 3 set, the sizes may follow the data, and a reader of the first header alone
  // could not tell where the type ends.
  EXPECT_EQ(file[6] & 0x08, 0);  // no data descriptor
  EXPECT_EQ(file[4], 20);        // version needed to extract: 2.0
  EXPECT_EQ(entryNames(file),
            "mimetype:0 document.json:8 assets/img_b:0 assets/img_a:8 assets/img_c:0 ");

  LoadResult loaded = readContainer(file);
  // The record of img_gone must survive loading; only its bytes are missing.
  EXPECT_EQ(toJson(loaded.doc), toJson(doc));
  EXPECT_EQ(*loaded.assets.get("img_c"), (Bytes{7, 8, 9}));
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_EQ(loaded.warnings[0], "Missing asset data for \"x.png\".");
}

TEST(Container, RoundTripKeepsUnknownFieldsAndBytes) {
  // "z" stands before "a" to show that keys are not sorted, and "é" covers text outside ASCII.
  Value doc = minimalDocument().with("futureField", Value::object({{"z", 1}, {"a", "é"}}));
  Bytes first = writeContainer(doc, {});
  LoadResult loaded = readContainer(first);
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(toJson(loaded.doc), toJson(doc));
  // The JSON inside is compact and in record order.
  archive::ArchiveReader reader(first);
  // Index 1 is document.json, because the mimetype entry takes index 0.
  Bytes json = reader.read(reader.entries()[1]);
  EXPECT_EQ(std::string(json.begin(), json.end()), toJson(doc));
}

TEST(Container, RefusesWhatItCannotUse) {
  const std::string good = toJson(minimalDocument());
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  Bytes valid = writeContainer(minimalDocument(), {});
  // A ZIP keeps its directory at the end, so dropping the second half removes it.
  Bytes truncated(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(valid.size() / 2));
  Bytes corrupt = valid;
  // Damage the deflated document data (after both local headers).
  for (std::size_t i = 100; i < 140 && i < corrupt.size(); ++i)
    corrupt[i] ^= 0x5A;
  std::string text = "definitely not a zip file";
  // The "no pages" inputs fix the order of checks: the first of them lacks a setup as well, yet
  // must be refused for its pages.
  const Case cases[] = {
      {"not a zip", Bytes(text.begin(), text.end()), MESSAGE_INVALID_ZIP},
      {"empty", Bytes{}, MESSAGE_INVALID_ZIP},
      {"truncated", truncated, MESSAGE_INVALID_ZIP},
      {"corrupt data", corrupt, MESSAGE_INVALID_ZIP},
      {"mimetype with line feed",
       archiveOf({{"mimetype", "application/vnd.brisle.dtp\n"}, {"document.json", good}}),
       MESSAGE_UNKNOWN_TYPE},
      {"no document", archiveOf({{"mimetype", "application/vnd.brisle.dtp"}}),
       MESSAGE_MISSING_DOCUMENT},
      {"bad json", archiveOf({{"document.json", "{\"format\":"}}), MESSAGE_INVALID_JSON},
      {"root array", archiveOf({{"document.json", "[]"}}), MESSAGE_NOT_A_DOCUMENT},
      {"other format", archiveOf({{"document.json", R"({"format":"other","pages":[{}]})"}}),
       MESSAGE_NOT_A_DOCUMENT},
      {"no pages", archiveOf({{"document.json", R"({"format":"brisle-dtp","pages":[]})"}}),
       MESSAGE_NO_PAGES},
      {"pages not objects",
       archiveOf({{"document.json", R"({"format":"brisle-dtp","pages":[1,"x"],"setup":{}})"}}),
       MESSAGE_NO_PAGES},
      {"no setup", archiveOf({{"document.json", R"({"format":"brisle-dtp","pages":[{}]})"}}),
       MESSAGE_NO_SETUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefusal(c.file, c.message);
  }
}

TEST(Container, SizeLimitCountsDeclaredSizesOfKnownEntriesOnly) {
  // 2 << 20 is 2,097,152 bytes, twice the limit of 1 << 20, while the archive itself stays far
  // below it. A check on the file's own size would let it through.
  std::string big(2 << 20, 'a');  // deflates to a few kilobytes
  ContainerReadOptions oneMegabyte;
  oneMegabyte.maxUncompressedBytes = 1 << 20;
  expectRefusal(archiveOf({{"document.json", toJson(minimalDocument())}, {"assets/big", big}}),
                MESSAGE_TOO_LARGE, oneMegabyte);
  // The same entry under a name the format does not define is never read.
  LoadResult opened = readContainer(
      archiveOf({{"document.json", toJson(minimalDocument())}, {"thumbnail.bin", big}}),
      oneMegabyte);
  EXPECT_TRUE(opened.warnings.empty());
}

TEST(Container, OpensWithoutMimetypeAndIgnoresPrototypeKeys) {
  std::string json = toJson(minimalDocument());
  // Position 1 is just after the opening brace. The trailing comma keeps the JSON valid because
  // other keys follow.
  json.insert(1, R"("__proto__":{"polluted":true},)");
  LoadResult loaded = readContainer(archiveOf({{"document.json", json}}));
  EXPECT_FALSE(loaded.doc.has("__proto__"));
  EXPECT_TRUE(loaded.warnings.empty());
}

// Marks the central directory entry of `name` as a Unix symbolic link, as
// an archiver that stores links writes it.
void markAsSymlink(Bytes& file, const std::string& name) {
  const std::string signature = "PK\x01\x02";
  // The bound keeps the 46 fixed header bytes and the name inside the file, so the indexes used
  // below stay in range.
  for (std::size_t at = 0; at + 46 + name.size() <= file.size(); ++at) {
    if (std::memcmp(file.data() + at, signature.data(), 4) != 0) continue;
    // The name length is stored low byte first. Comparing it as well keeps a longer name that
    // merely begins with `name` from matching.
    const std::size_t nameLength = file[at + 28] | (file[at + 29] << 8);
    if (nameLength != name.size() || std::memcmp(file.data() + at + 46, name.data(), nameLength))
      continue;
    file[at + 5] = 3;  // made on Unix
    // Octal 0120777 is the link type plus permissions 0777, or 0xA1FF. Shifted into the upper half
    // it is written as 00 00 FF A1. Overwriting in place changes no length, so offsets in the
    // archive stay valid.
    const std::uint32_t attributes = 0120777u << 16;
    for (int i = 0; i < 4; ++i)
      file[at + 38 + i] = static_cast<std::uint8_t>(attributes >> (8 * i));
    return;
  }
  ADD_FAILURE() << "no central directory entry " << name;
}

TEST(Container, EntriesThatPointOutsideOrAreLinksAreIgnoredWithOneWarning) {
  const std::string document = toJson(minimalDocument());
  Bytes file = archiveOf({{"document.json", document},
                          {"../evil.txt", "x"},
                          {"/etc/passwd", "x"},
                          {"assets/../document.json", "{}"},
                          {"C:\\boot.ini", "x"},
                          {"assets/link", "/etc/shadow"},
                          {"notes/readme.txt", "a name the format does not define"}});
  markAsSymlink(file, "assets/link");
  const LoadResult loaded = readContainer(file);
  // "assets/../document.json" resolves to document.json, so this also shows that its "{}" did not
  // replace the real document. notes/readme.txt is merely unknown and must not join the five in
  // the warning.
  EXPECT_EQ(toJson(loaded.doc), document);
  EXPECT_TRUE(loaded.assets.ids().empty());
  EXPECT_EQ(loaded.warnings,
            std::vector<std::string>{
                "Ignored 5 entries whose name points outside the file or that is a link: "
                "\u201C../evil.txt\u201D, \u201C/etc/passwd\u201D, "
                "\u201Cassets/../document.json\u201D, \u201CC:\\boot.ini\u201D, "
                "\u201Cassets/link\u201D."});
}

TEST(Container, ExtensionIsMatchedWithoutCase) {
  EXPECT_TRUE(hasContainerExtension("a.bdtp"));
  EXPECT_TRUE(hasContainerExtension("A.BDTP"));
  // The extension has to end the name, and the next line shows that the dot is required.
  EXPECT_FALSE(hasContainerExtension(".bdtp2"));
  EXPECT_FALSE(hasContainerExtension("bdtp"));
}

}  // namespace
}  // namespace brisle::model
