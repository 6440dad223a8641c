/*
 * Runs the registered exporters against small US Letter documents and inspects the bytes they
 * return. Each test creates an editor, registers the exporters into its registry, looks a record
 * up by id and calls its export function with an options object. The font registry is loaded once
 * and shared, while editors are made anew for each test. PNG checks are compiled out of the
 * browser build.
 */
#include <gtest/gtest.h>

#include <string>

#include "brisle/editor/editor.h"
#include "brisle/editor/extension_registry.h"
#include "brisle/model/defaults.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace brisle::editor {
namespace {

// The function-local static loads the bundled fonts on first use and keeps them until the program
// ends, so editors can hold the plain pointer they are given.
const typeset::HbFontRegistry& fonts() {
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*loaded, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

Value letterPages(int count) {
  model::DocumentOptions options;
  options.paperId = "us-letter";
  options.pageCount = count;
  return model::createDocument(options);
}

// Throws instead of returning null, so a lookup that fails ends the test with the id in the
// message. The reference points at the record found in the editor's registry, so the editor must
// outlive it.
const ExporterRecord& exporter(const Editor& editor, std::string_view id) {
  const ExporterRecord* found = editor.extensions().exporters().find(id);
  if (!found) throw std::runtime_error("no exporter " + std::string(id));
  return *found;
}

TEST(Exporters, TheApplicationRegistersPdfSvgAndPng) {
  Editor editor(createServices(&fonts()), letterPages(1));
  registerExporters(editor.extensions());
  struct Case {
    const char* id;
    const char* label;
    const char* extension;
    const char* mimeType;
    const char* start;  // of the exported bytes
  };
  const Case cases[] = {
      {"pdf", "PDF Document", "pdf", "application/pdf", "%PDF-"},
      {"svg", "SVG Image", "svg", "image/svg+xml", "<"},
#ifndef __EMSCRIPTEN__
      // The browser encodes PNG from the painted page.
      {"png", "PNG Image", "png", "image/png", "\x89PNG"},
#endif
  };
  // Comparing the count as well catches an exporter that is registered but not listed in the
  // table.
  ASSERT_EQ(editor.extensions().exporters().size(), std::size(cases));
  for (const Case& c : cases) {
    const ExporterRecord& record = exporter(editor, c.id);
    EXPECT_EQ(record.label, c.label);
    EXPECT_EQ(record.extension, c.extension);
    EXPECT_EQ(record.mimeType, c.mimeType);
    const model::Bytes bytes = record.exportFile(editor, Value::object());
    const std::string start(c.start);
    // Stops the test on short output, because the next check copies start.size() bytes from the
    // front.
    ASSERT_GE(bytes.size(), start.size()) << c.id;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(start.size())), start)
        << c.id;
  }
}

#ifndef __EMSCRIPTEN__
// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const model::Bytes& png) {
  // PNG stores its integers with the highest byte first. at() throws on data too short to hold
  // them.
  auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(png.at(at) << 24 | png.at(at + 1) << 16 |
                                      png.at(at + 2) << 8 | png.at(at + 3));
  };
  // The 8-byte signature and the IHDR chunk's 4-byte length and 4-byte type come first, so the
  // width is at 16 and the height at 20.
  return {word(16), word(20)};
}

TEST(Exporters, PngExportsTheGivenOrActivePageAtTheGivenResolution) {
  Editor editor(createServices(&fonts()), letterPages(2));
  registerExporters(editor.extensions());
  const ExporterRecord& png = exporter(editor, "png");
  // Empty options mean the active page at 150 dpi: 8.5 in × 150 = 1275 and 11 in × 150 = 1650. At
  // 72 dpi the same paper gives 612 by 792.
  EXPECT_EQ(pngSize(png.exportFile(editor, Value::object())), std::make_pair(1275u, 1650u));
  EXPECT_EQ(pngSize(png.exportFile(editor, Value::object({{"dpi", 72}, {"pageIndex", 1}}))),
            std::make_pair(612u, 792u));
  // With two pages the valid indexes are 0 and 1, so 2 is just past the end. A fraction is
  // refused, not rounded.
  for (const Value& bad : {Value(2), Value(-1), Value(0.5)}) {
    EXPECT_THROW(png.exportFile(editor, Value::object({{"pageIndex", bad}})), std::out_of_range);
    EXPECT_THROW(exporter(editor, "svg").exportFile(editor, Value::object({{"pageIndex", bad}})),
                 std::out_of_range);
  }
}
#endif

TEST(Exporters, WithoutAnEngineExportingFailsWithTheUsersMessage) {
  // The null font registry leaves the editor without a typesetting engine. Registration still
  // works, and the failure appears only when a file is exported.
  Editor editor(createServices(nullptr), letterPages(1));
  registerExporters(editor.extensions());
  for (const auto& [id, what] : {std::pair{"pdf", "PDF"}, {"svg", "SVG"}, {"png", "PNG"}}) {
    const ExporterRecord* record = editor.extensions().exporters().find(id);
    if (!record) continue;  // no PNG in the browser build
    try {
      record->exportFile(editor, Value::object());
      // Reached only if the export returned normally, which would otherwise let the test pass
      // unnoticed.
      ADD_FAILURE() << id;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), "The " + std::string(what) + " exporter is not available yet.");
    }
  }
}

}  // namespace
}  // namespace brisle::editor
