// Every metafile of the corpus is converted or refused with a message, and
// every SVG made from one renders with an independent renderer
// (rsvg-convert, when it is installed).

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "../images/corpus_files.h"
#include "brisle/import/metafile/metafile.h"

namespace brisle::import {
namespace {

// The shell's exit status is 0 when the command is found, and its output is discarded to keep the
// test log readable.
bool haveRenderer() {
  return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
}

TEST(MetafileCorpus, EveryFileConvertsOrIsRefused) {
  const bool render = haveRenderer();
  // The process id keeps test runs at the same time from overwriting each other's files.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("brisle-metafile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  int converted = 0, rendered = 0, refused = 0, notMetafiles = 0;
  for (const std::string& folder : {std::string("wmf"), std::string("emf")}) {
    for (const std::string& file : testing::corpusFiles(folder)) {
      SCOPED_TRACE(file);
      const auto bytes = testing::readCorpus(file);
      // Files of other kinds in these folders are counted and passed over, so they do not fail the
      // test.
      if (!isEmf(bytes) && !isWmf(bytes)) {
        ++notMetafiles;
        continue;
      }
      // Declared outside the try block because the checks below need it. Just MetafileError counts
      // as a refusal; another exception type leaves the test and fails it.
      MetafileConversion result;
      try {
        result = isEmf(bytes) ? convertEmf(bytes) : convertWmf(bytes);
      } catch (const MetafileError& error) {
        ++refused;
        EXPECT_NE(std::string(error.what()), "");
        continue;
      }
      ++converted;
      EXPECT_TRUE(result.svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\""));
      EXPECT_GT(result.widthPt, 0);
      EXPECT_GT(result.heightPt, 0);
      EXPECT_LE(result.unsupportedTypes.size(), result.unsupported);
      if (!render) continue;
      const std::filesystem::path svg = scratch / "picture.svg";
      // The stream is a temporary that closes at the end of this statement, so the file is
      // complete before the renderer opens it.
      std::ofstream(svg, std::ios::binary) << result.svg;
      const std::string command = "rsvg-convert -w 64 -h 64 -o '" +
                                  (scratch / "picture.png").string() + "' '" + svg.string() +
                                  "' >/dev/null 2>&1";
      const bool ok = std::system(command.c_str()) == 0;
      EXPECT_TRUE(ok) << "rsvg-convert refused the SVG";
      rendered += ok ? 1 : 0;
    }
  }
  // The checks in the loop are EXPECT, which carry on after a failure, so the cleanup and the
  // totals are still reached.
  std::filesystem::remove_all(scratch);
  std::cout << "[corpus] metafiles: " << converted << " converted (" << rendered
            << " rendered by rsvg-convert), " << refused << " refused with a message, "
            << notMetafiles << " files that are not metafiles\n";
  // A lower bound, so that a missing corpus or a converter that refuses too much cannot pass
  // unnoticed.
  EXPECT_GE(converted, 230);
}

}  // namespace
}  // namespace brisle::import
