// The built-in font set: every listed file loads, declares what the list
// says, and is described in the shipped sources file with its licences.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace brisle::typeset {
namespace {

TEST(BundledFonts, AllLoadInListOrderAndDeclareTheListedValues) {
  // A fresh registry, so the families compared at the end come from this load alone.
  HbFontRegistry registry;
  std::vector<std::size_t> progress;
  const BundledFontsLoad load = loadBundledFonts(registry, directoryFontLoader(bundledFontsDir()),
                                                 [&](std::size_t done, std::size_t total) {
                                                   EXPECT_EQ(total, BUNDLED_FONTS.size());
                                                   progress.push_back(done);
                                                 });
  // Names the files that failed before the size check below stops the test, since a bare count
  // would not say which font is at fault.
  for (const auto& failure : load.failed)
    ADD_FAILURE() << failure.file << ": " << failure.error;
  // ASSERT, because faces are matched to list entries by index. That pairing holds only when
  // nothing failed, as failed files leave no entry in faces.
  ASSERT_EQ(load.faces.size(), BUNDLED_FONTS.size());
  EXPECT_EQ(progress.size(), BUNDLED_FONTS.size());
  EXPECT_EQ(progress.back(), BUNDLED_FONTS.size());

  std::vector<std::string> families;
  for (std::size_t i = 0; i < BUNDLED_FONTS.size(); ++i) {
    const BundledFont& listed = BUNDLED_FONTS[i];
    const FaceInfo& face = load.faces[i];
    EXPECT_EQ(face.family, listed.family) << listed.file;
    EXPECT_EQ(face.weight, listed.weight) << listed.file;
    EXPECT_EQ(face.style, listed.style) << listed.file;
    EXPECT_EQ(face.source, FaceSource::Bundled);
    // Collects a family when it differs from the one just before, so faces of one family must
    // stand together in the list. A family split in two would appear twice here and no longer
    // match the registry.
    if (families.empty() || families.back() != listed.family) {
      families.emplace_back(listed.family);
    }
  }
  EXPECT_EQ(registry.families(), families);
  EXPECT_EQ(families.size(), 20u);
}

TEST(BundledFonts, TheFacesLeftForLaterAreTheLastAndOnlyTheCjkOnes) {
  std::set<std::string_view> later;
  // Walks only the last FALLBACK_FONT_COUNT entries. The set merges several faces of one family,
  // so a count reaching too far back shows up as an extra family, and a count that is too small as
  // a missing one.
  for (std::size_t i = BUNDLED_FONTS.size() - FALLBACK_FONT_COUNT; i < BUNDLED_FONTS.size(); ++i)
    later.insert(BUNDLED_FONTS[i].family);
  EXPECT_EQ(later, (std::set<std::string_view>{"Noto Sans JP", "Noto Sans SC", "Noto Sans KR"}));
}

TEST(BundledFonts, FailuresAreCollectedAndTheRestRegisters) {
  HbFontRegistry registry;
  const FontFileLoader disk = directoryFontLoader(bundledFontsDir());
  // The return type is spelled out because the branches return different types, a shared vector
  // and the disk loader's FontData, and a lambda cannot deduce one type from both.
  const BundledFontsLoad load = loadBundledFonts(registry, [&](std::string_view file) -> FontData {
    // Two kinds of failure are covered: a loader that throws, whose message is kept as it is, and
    // a loader that returns bytes which the registry then rejects.
    if (file == "NotoSans-Bold.ttf") throw FontError("404 Not Found");
    if (file == "Carlito-Bold.ttf") {
      return std::make_shared<const std::vector<std::uint8_t>>(20, std::uint8_t('x'));
    }
    return disk(file);
  });
  ASSERT_EQ(load.failed.size(), 2u);
  // Failures are expected in the order of the font list, not grouped by kind.
  EXPECT_EQ(load.failed[0].file, "NotoSans-Bold.ttf");
  EXPECT_EQ(load.failed[0].error, "404 Not Found");
  EXPECT_EQ(load.failed[1].file, "Carlito-Bold.ttf");
  EXPECT_EQ(load.failed[1].error, "Not an OpenType font");
  EXPECT_EQ(load.faces.size(), BUNDLED_FONTS.size() - 2);
}

TEST(BundledFonts, TheSourcesFileListsEveryFontAndLicence) {
  const std::string dir = bundledFontsDir();
  std::ifstream sources(dir + "/sources.tsv");
  ASSERT_TRUE(sources) << dir;
  std::set<std::string> listed;
  std::string line;
  while (std::getline(sources, line)) {
    // Blank lines and lines starting with # carry no entry.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, sha256, origin, path;
    std::getline(fields, file, '\t');
    std::getline(fields, sha256, '\t');
    std::getline(fields, origin, '\t');
    std::getline(fields, path, '\t');
    // A SHA-256 digest is 32 bytes, hence 64 hex digits. Only the length is checked here, not the
    // digest against the file.
    EXPECT_EQ(sha256.size(), 64u) << file;
    EXPECT_FALSE(origin.empty() || path.empty()) << file;
    EXPECT_TRUE(std::ifstream(dir + "/" + file).good()) << file;
    listed.insert(file);
  }
  for (const auto& font : BUNDLED_FONTS)
    EXPECT_TRUE(listed.count(std::string(font.file))) << font.file;
  for (const char* licence :
       {"LICENSE-Noto.txt", "LICENSE-Liberation.txt", "LICENSE-Carlito.txt", "LICENSE-Caladea.txt",
        "LICENSE-Gelasio.txt", "GUST-FONT-LICENSE.txt", "LPPL-1.3c.tex"}) {
    EXPECT_TRUE(listed.count(licence)) << licence;
  }
  // Twelve listed files are not fonts, among them the seven licences above. Adding another such
  // file to the list means raising this number.
  EXPECT_EQ(listed.size(), BUNDLED_FONTS.size() + 12);
}

TEST(BundledFonts, UnreadableFilesAreReportedWithTheirPath) {
  // The two readers return different types, so wrapping both in a std::function returning void
  // lets one loop run them.
  for (const auto& read : {std::function<void(const std::string&)>(
                               [](const std::string& path) { readFontFile(path); }),
                           std::function<void(const std::string&)>(
                               [](const std::string& path) { mapFontFile(path); })}) {
    try {
      read("/nonexistent/font.ttf");
      // Reached only if no exception was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << "read a missing file";
    } catch (const FontError& error) {
      EXPECT_STREQ(error.what(), "Cannot read \u201c/nonexistent/font.ttf\u201d");
    }
  }
}

TEST(BundledFonts, AMappedFileRegistersAsItsBytesDo) {
  const std::string path = bundledFontsDir() + "/NotoSans-Regular.ttf";
  const FontData mapped = mapFontFile(path);
  const FontBytes read = readFontFile(path);
  ASSERT_TRUE(mapped);
  // The form of std::equal with both ends also compares lengths, so a mapping that is too short or
  // too long fails as well.
  EXPECT_TRUE(std::equal(mapped.bytes.begin(), mapped.bytes.end(), read->begin(), read->end()));

  // Two separate registries, so that neither registration affects the other's ids and the
  // resulting faces can be compared whole.
  HbFontRegistry fromMapping;
  HbFontRegistry fromBytes;
  const std::vector<FaceInfo> faces = fromMapping.registerFont(mapped, FaceSource::Bundled);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces, fromBytes.registerFont(read, FaceSource::Bundled));
  // The id from the mapped registry can be used in the other one because the faces were just found
  // equal.
  EXPECT_EQ(fromMapping.glyphFor(faces[0].id, U'A'), fromBytes.glyphFor(faces[0].id, U'A'));
  const std::uint32_t glyphs[] = {fromMapping.glyphFor(faces[0].id, U'A')};
  EXPECT_EQ(fromMapping.subset(faces[0].id, glyphs), fromBytes.subset(faces[0].id, glyphs));
}

TEST(BundledFonts, AnEmptyMappedFileIsRefusedAsAFont) {
  const std::string path = ::testing::TempDir() + "/empty-font.ttf";
  { std::ofstream create(path); }
  HbFontRegistry registry;
  // The file was closed by the end of the block above, so it exists on disk before it is mapped.
  // Both calls stand inside the macro, so a FontError from either one satisfies it.
  EXPECT_THROW(registry.registerFont(mapFontFile(path)), FontError);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace brisle::typeset
