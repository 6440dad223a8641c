/*
 * Tests the step that turns a WMF or EMF file into SVG and passes it to a placing function.
 * Metafile bytes are built in memory, and a lambda takes the place of the SVG importer, so the
 * tests see exactly what is handed over and control what comes back. The checks cover the name
 * passed along, the result returned, and how warnings and errors are worded for the original file.
 */
#include "brisle/import/metafile/metafile_import.h"

#include <gtest/gtest.h>

#include "brisle/import/errors.h"
#include "brisle/import/session_editor.h"
#include "brisle/import/svg/svg_import.h"
#include "brisle/model/defaults.h"
#include "metafile_fixtures.h"

namespace brisle::import {
namespace {

using testing::Bytes;

TEST(MetafileImport, ConvertsAndHandsTheSvgOn) {
  const Bytes wmf = testing::WmfBuilder()
                        .record(0x041B, {10, 10, 0, 0})
                        .record(0x0419, {0, 0, 1, 1, 1})
                        .record(0x0548, {0, 0, 1, 1, 1, 1})
                        .bytes();
  SessionEditor editor(model::createDocument());
  std::string placedName;
  std::string placedSvg;
  const PlaceSvgFunction placeSvg = [&](ImportEditor&, ByteView svg, const std::string& name,
                                        std::optional<model::Point>) {
    placedName = name;
    placedSvg.assign(svg.begin(), svg.end());
    return ItemImportResult{"item_1", {}};
  };
  const ItemImportResult result =
      importMetafile(editor, wmf, "clip/Drawing.WMF", std::nullopt, placeSvg);
  EXPECT_EQ(result.itemId, "item_1");
  // The folder stays and the extension is replaced despite its upper case, while the warning below
  // drops the folder and keeps the original extension.
  EXPECT_EQ(placedName, "clip/Drawing.svg");
  EXPECT_TRUE(placedSvg.starts_with("<svg "));
  EXPECT_EQ(result.warnings, std::vector<std::string>{"Drawing.WMF: 2 unsupported drawing "
                                                      "operation(s) were skipped (FloodFill, "
                                                      "ExtFloodFill)."});
}

TEST(MetafileImport, RefusalsNameTheFile) {
  const auto message = [](const Bytes& bytes, const std::string& name) {
    try {
      metafileToSvg(bytes, name);
    } catch (const ImportError& error) {
      return std::string(error.what());
    }
    return std::string("converted");
  };
  EXPECT_EQ(message(Bytes(64, 0), "x.emf"), "x.emf: not a Windows metafile (WMF/EMF).");
  Bytes invalid = testing::WmfBuilder().placeable(0, 0, 10, 10, 1440).bytes();
  // The placeable header takes 22 bytes, so byte 24 is the low byte of the header-size word that
  // follows. A WMF header is 9 words long, so 10 is refused.
  invalid[24] = 10;
  EXPECT_EQ(message(invalid, "dir/y.wmf"), "y.wmf: WMF header is invalid.");
}

TEST(MetafileImport, WhatTheSvgImporterSaysIsSaidAboutTheMetafile) {
  // A metafile whose only record draws nothing: the SVG it becomes is empty.
  const Bytes empty = testing::WmfBuilder().record(0x041B, {0, 0, 0, 0}).bytes();
  SessionEditor editor(model::createDocument());
  const PlaceSvgFunction placeSvg = [](ImportEditor&, ByteView, const std::string& name,
                                       std::optional<model::Point>) {
    // The three warnings take three paths: the nothing-drawable text is replaced by metafile
    // wording, a Drawing.svg prefix becomes Drawing.wmf, and a warning with another prefix passes
    // unchanged.
    return ItemImportResult{
        std::nullopt,
        {name.substr(name.rfind('/') + 1) + ": " + std::string(SVG_NOTHING_DRAWABLE),
         "Drawing.svg: Unsupported element <x> ignored.", "other: kept"}};
  };
  const ItemImportResult result =
      importMetafile(editor, empty, "clip/Drawing.wmf", std::nullopt, placeSvg);
  EXPECT_FALSE(result.itemId);
  EXPECT_EQ(result.warnings,
            (std::vector<std::string>{
                "Drawing.wmf: The metafile contains nothing drawable; it may be damaged.",
                "Drawing.wmf: Unsupported element <x> ignored.", "other: kept"}));
}

}  // namespace
}  // namespace brisle::import
