#pragma once

// Opening a Publisher file: the front of the import pipeline, which decides
// whether the bytes are a Publisher 2002-and-later file at all and gathers
// the streams the later stages read.
//
// Only the structural failures refuse the file, each as a PubFormatError
// with the message the user sees: not a compound file, a container that
// cannot be opened, no "Contents" or text stream, a file saved by
// Publisher 2000 or earlier, a document structure of no known version.
// Everything after that is reported and read as far as it goes. Every
// stream read is charged to the import budget's `decodedBytes`.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/compound/compound_file.h"
#include "brisle/import/pub/contents.h"
#include "brisle/import/report.h"

namespace brisle::import {

inline constexpr std::string_view PUB_CONTENTS_STREAM = "Contents";
inline constexpr std::string_view PUB_TEXT_STREAM = "Quill/QuillSub/CONTENTS";
inline constexpr std::string_view PUB_DRAWING_STREAM = "Escher/EscherStm";
inline constexpr std::string_view PUB_DELAY_STREAM = "Escher/EscherDelayStm";
inline constexpr std::string_view PUB_SUMMARY_STREAM = "\x05SummaryInformation";

struct PubFile {
  CompoundFile container;  // views the bytes given to openPubFile
  std::string publisherVersion;
  std::vector<std::uint8_t> contentsBytes;
  PubContents contents;
  std::vector<std::uint8_t> textBytes;  // "Quill/QuillSub/CONTENTS"
  // "Escher/EscherStm"; nothing when it is missing, damaged or over budget
  // (each already reported).
  std::optional<std::vector<std::uint8_t>> drawingBytes;
  // Inline-object id → the sequence of the shape that is that object.
  std::map<std::uint32_t, std::uint32_t> inlineObjects;
};

// Runs the structural checks and reads "Contents", the text stream and the
// drawing stream. `bytes` must outlive the result. Throws PubFormatError.
PubFile openPubFile(std::span<const std::uint8_t> bytes, ImportReportBuilder& report,
                    ImportBudget& budget);

// Reads a stream the import can do without: nothing when it is absent or
// does not fit the `decodedBytes` budget; a read error is reported as
// "container.damaged".
std::optional<std::vector<std::uint8_t>> readOptionalStream(CompoundFile& container,
                                                            std::string_view path,
                                                            ImportReportBuilder& report,
                                                            ImportBudget& budget);

}  // namespace brisle::import
