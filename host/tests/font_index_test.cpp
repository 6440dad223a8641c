/*
 * Covers the way from scanned faces to served font bytes. buildFontList filters the faces, picks a
 * family name for each and sorts them; FontIndex runs its scanner when first listed, keeps the
 * result, and then serves files whose path is in that listing. Most tests feed hand-made faces
 * through a lambda. The last one runs the real fontconfig scan on a temporary directory holding a
 * plain font and a three-face collection.
 */
#include "fonts/font_index.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "fonts/fontconfig_scan.h"
#include "test_support.h"

namespace brisle::host {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

constexpr const char* UNKNOWN_FONT = "not a known system font (call list_system_fonts first)";

// Builds a face with exactly one family name and a path; whatever else a scan may fill in keeps
// its default.
ScannedFace face(std::string family, int weight, std::string path, std::string language = "") {
  ScannedFace scanned;
  scanned.families = {{std::move(family), std::move(language)}};
  scanned.weight = weight;
  scanned.path = std::move(path);
  return scanned;
}

// Joins family and path, because several faces can share a family and only the path shows which
// one landed where.
std::vector<std::string> familiesOf(const std::vector<SystemFont>& fonts) {
  std::vector<std::string> families;
  for (const SystemFont& font : fonts)
    families.push_back(font.family + "@" + font.path);
  return families;
}

TEST(FontList, SortsByLowerCasedFamilyThenWeightKeepingScanOrder) {
  // Lower-cased, "arial" and "Arial" are equal and so are their weights, so the tie keeps scan
  // order: /a1 before /a2. The 300 Zapf moves ahead of the 400 one although it was scanned later.
  auto fonts = buildFontList({face("Zapf", 400, "/z"), face("arial", 400, "/a1"),
                              face("Arial", 400, "/a2"), face("Zapf", 300, "/z-light")});
  EXPECT_EQ(familiesOf(fonts),
            (std::vector<std::string>{"arial@/a1", "Arial@/a2", "Zapf@/z-light", "Zapf@/z"}));
}

TEST(FontList, DropsHiddenNamelessAndMemoryFaces) {
  ScannedFace nameless = face("", 400, "/n");
  // The helper stores a name even when it is empty, so the list has to be cleared to get a face
  // with no name at all. The path below is reset for the same reason: an empty string would still
  // be a path.
  nameless.families.clear();
  ScannedFace memory = face("Memory", 400, "");
  memory.path.reset();
  auto fonts = buildFontList(
      {face(".SF NS", 400, "/hidden"), nameless, memory, face("Shown", 400, "/shown")});
  EXPECT_EQ(familiesOf(fonts), std::vector<std::string>{"Shown@/shown"});
}

TEST(FontList, PrefersTheEnglishFamilyName) {
  ScannedFace localized;
  localized.families = {{"ＭＳ ゴシック", "ja"}, {"MS Gothic", "en"}};
  localized.path = "/msgothic.ttc";
  ScannedFace unnamedLanguages;
  // Neither name is marked English, so the first one is taken. The result sorts by the chosen
  // names, which puts "First" ahead of "MS Gothic" although it was scanned second.
  unnamedLanguages.families = {{"First", ""}, {"Second", "de"}};
  unnamedLanguages.path = "/f";
  auto fonts = buildFontList({localized, unnamedLanguages});
  EXPECT_EQ(familiesOf(fonts), (std::vector<std::string>{"First@/f", "MS Gothic@/msgothic.ttc"}));
}

TEST(FontIndex, ServesOnlyListedFilesExactlyAsListed) {
  TempDir dir;
  std::string font = dir.file("listed.ttf");
  testing::writeText(font, "font bytes");
  testing::writeText(dir.file("secret.txt"), "secret");
  std::atomic<int> scans{0};
  FontIndex index([&] {
    ++scans;
    return std::vector<ScannedFace>{face("Listed", 400, font)};
  });

  // Even the font that is about to be listed is refused until list() has run.
  EXPECT_EQ(index.readFont(font).error, std::string(UNKNOWN_FONT));
  ASSERT_EQ(index.list().size(), 1u);
  EXPECT_EQ(testing::textOf(index.readFont(font).bytes), "font bytes");
  // Paths are matched as plain strings, so other spellings of the listed file are refused just
  // like files that were never listed.
  for (std::string path :
       {dir.file("secret.txt"), dir.path() + "/./listed.ttf", dir.path() + "//listed.ttf",
        dir.file("x/../listed.ttf"), std::string("/etc/passwd")}) {
    EXPECT_EQ(index.readFont(path).error, std::string(UNKNOWN_FONT)) << path;
  }
  index.list();
  // The second list() and the reads above all used the first scan's result.
  EXPECT_EQ(scans.load(), 1);

  // The path is still in the listing, so it passes the check and the failure comes from reading
  // the file, with the system's own error text.
  std::remove(font.c_str());
  EXPECT_EQ(index.readFont(font).error,
            "Could not read font “" + font + "”: " + std::strerror(ENOENT));
}

TEST(FontIndex, AnEmptySystemListsNothingAndServesNothing) {
  FontIndex index([] { return std::vector<ScannedFace>{}; });
  EXPECT_TRUE(index.list().empty());
  EXPECT_EQ(index.readFont("/usr/share/fonts/any.ttf").error, std::string(UNKNOWN_FONT));
}

TEST(FontIndex, ConcurrentFirstListingsAgree) {
  FontIndex index([] { return std::vector<ScannedFace>{face("A", 400, "/a")}; });
  std::vector<std::thread> threads;
  std::atomic<int> sizes{0};
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&] { sizes += int(index.list().size()); });
  for (auto& thread : threads)
    thread.join();
  // Six threads times one font gives 6; a thread that saw the list before it was filled would
  // lower the sum.
  EXPECT_EQ(sizes.load(), 6);
}

// A collection file built from one face: the table directory is repeated
// three times with its offsets moved past the collection header.
std::string collectionOf(const std::string& font, int faces) {
  // Font files are big-endian. The cast to an unsigned byte keeps values above 127 from being
  // sign-extended.
  auto u16 = [&](size_t at) {
    return (unsigned(std::uint8_t(font[at])) << 8) | std::uint8_t(font[at + 1]);
  };
  auto put32 = [](std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out += char((value >> shift) & 0xFF);
  };
  // The table count sits at byte 4 of the font; a directory is a 12-byte header plus 16 bytes per
  // table. With 10 tables and 3 faces, directorySize is 172, headerSize 24 and base 24 + 3 * 172 =
  // 540.
  size_t tables = u16(4);
  size_t directorySize = 12 + 16 * tables;
  size_t headerSize = 12 + 4 * size_t(faces);
  size_t base = headerSize + directorySize * size_t(faces);
  std::string out = "ttcf";
  put32(out, 0x00010000);
  put32(out, std::uint32_t(faces));
  for (int i = 0; i < faces; ++i)
    put32(out, std::uint32_t(headerSize + directorySize * i));
  for (int i = 0; i < faces; ++i) {
    std::string directory = font.substr(0, directorySize);
    for (size_t t = 0; t < tables; ++t) {
      // A table record holds a 4-byte tag and a 4-byte checksum before its offset, hence the 8.
      size_t at = 12 + 16 * t + 8;
      std::uint32_t offset = (std::uint32_t(u16(at)) << 16) | u16(at + 2);
      std::string moved;
      put32(moved, std::uint32_t(offset + base));
      directory.replace(at, 4, moved);
    }
    out += directory;
  }
  // The font is appended whole, its own directory included, so adding base to an old offset lands
  // on the same table.
  return out + font;
}

TEST(FontconfigScan, ReadsFacesFromTheConfiguredDirectories) {
  const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!testing::exists(source)) GTEST_SKIP() << "no DejaVu Sans on this system";
  TempDir home;
  std::string fonts = home.path() + "/fonts";
  ::mkdir(fonts.c_str(), 0700);
  std::string bytes = testing::readText(source);
  testing::writeText(fonts + "/Copy.ttf", bytes);
  testing::writeText(fonts + "/Trio.ttc", collectionOf(bytes, 3));
  // Points both the font directory and the cache into the temporary home, so the scan neither
  // depends on nor writes to the user's own fontconfig cache.
  testing::writeText(home.file("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts +
                                                  "</dir><cachedir>" + home.path() +
                                                  "/cache</cachedir></fontconfig>\n");
  ScopedEnv config("FONTCONFIG_FILE", home.file("fonts.conf"));
  ScopedEnv userHome("HOME", home.path());

  std::vector<SystemFont> listed = buildFontList(scanSystemFonts());
  std::vector<SystemFont> ours;
  // rfind with position 0 is a prefix test; it keeps the count below independent of fonts found
  // elsewhere.
  std::copy_if(listed.begin(), listed.end(), std::back_inserter(ours),
               [&](const SystemFont& font) { return font.path.rfind(fonts, 0) == 0; });
  // One face from Copy.ttf and three from Trio.ttc.
  ASSERT_EQ(ours.size(), 4u);
  std::vector<int> trioIndexes;
  for (const SystemFont& font : ours) {
    EXPECT_EQ(font.family, "DejaVu Sans");
    EXPECT_EQ(font.postscriptName, "DejaVuSans");
    EXPECT_EQ(font.style, "normal");
    EXPECT_EQ(font.weight, 400);
    EXPECT_EQ(font.stretch, 5);
    EXPECT_FALSE(font.monospaced);
    if (font.path == fonts + "/Trio.ttc") trioIndexes.push_back(font.index);
  }
  // The three faces tie on family and weight, so their order follows the scan and is not something
  // to rely on.
  std::sort(trioIndexes.begin(), trioIndexes.end());
  EXPECT_EQ(trioIndexes, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace brisle::host
