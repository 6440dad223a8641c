/*
 * Opens the raw bytes of a publication and gathers what the model builder needs into a PubFile.
 * openPubFile checks the container first, then reads the contents, text and drawing streams in
 * that order, charging their sizes to the shared DecodedBytes budget. A bad container, or a
 * contents or text stream that is absent or damaged, ends the import with a PubFormatError. A
 * drawing layer that is absent, damaged or over budget only adds a report entry, and the import
 * goes on without it.
 */
#include "brisle/import/pub/pub_file.h"

#include <algorithm>
#include <utility>

#include "brisle/import/errors.h"

namespace brisle::import {

namespace {

constexpr std::uint8_t OLD_SIGNATURE_FIRST = 0xE8;
constexpr std::uint8_t OLD_SIGNATURE_SECOND = 0xAC;
// A contents stream that begins E8 AC must have this as its third byte. Any other third byte, or a
// stream that ends after two bytes, is refused with TOO_OLD.
constexpr std::uint8_t SIGNATURE_2002_THIRD = 0x2C;
// Publisher 1.0 wrote its own file format, not a compound file; its files
// begin E7 AC.
constexpr std::uint8_t V1_SIGNATURE_FIRST = 0xE7;

constexpr std::string_view TOO_OLD =
    "This file was saved by Publisher 2000 or earlier, which is not supported. Open it in a newer "
    "Publisher and save it again.";

bool startsWith(std::span<const std::uint8_t> bytes, std::uint8_t first, std::uint8_t second) {
  return bytes.size() >= 2 && bytes[0] == first && bytes[1] == second;
}

// A stream the file cannot be read without.
std::vector<std::uint8_t> readRequiredStream(CompoundFile& container, std::string_view path,
                                             ImportBudget& budget) {
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    bytes = container.stream(path);
  } catch (const CfbError& error) {
    throw PubFormatError("The file is damaged (" + std::string(path) + "): " + error.what());
  }
  if (!bytes) {
    throw PubFormatError("Not a Publisher 2003+ file (no '" + std::string(path) + "' stream).");
  }
  // A required stream that is over budget is cut, not refused: with 1000 bytes read and 600
  // granted, the first 600 go on to the parser.
  const std::uint64_t granted = budget.take(BudgetCounter::DecodedBytes, bytes->size());
  if (granted < bytes->size()) bytes->resize(static_cast<std::size_t>(granted));
  // The move is needed because the vector sits inside the optional; returning *bytes alone would
  // copy it.
  return std::move(*bytes);
}

// An absent, an over-budget and a damaged stream all leave `bytes` empty. The flag marks the
// damaged case, which has already been reported, so that the caller does not report it again as
// missing.
struct OptionalRead {
  std::optional<std::vector<std::uint8_t>> bytes;
  bool damaged = false;
};

OptionalRead readStreamWithinBudget(CompoundFile& container, std::string_view path,
                                    ImportReportBuilder& report, ImportBudget& budget) {
  const auto size = container.streamSize(path);
  // The size is charged in full before anything is decoded, so an optional stream is read whole or
  // not at all. An absent or over-budget stream returns without a report entry here; that is left
  // to the caller.
  if (!size || !budget.takeAll(BudgetCounter::DecodedBytes, *size)) return {};
  try {
    return {container.stream(path), false};
  } catch (const CfbError& error) {
    report.add(ReportSeverity::Dropped, "container.damaged",
               "The '" + std::string(path) + "' stream is damaged: " + error.what());
    return {std::nullopt, true};
  }
}

}  // namespace

// Gives nullopt for an absent, over-budget or damaged stream alike; only damage puts an entry in
// the report.
std::optional<std::vector<std::uint8_t>> readOptionalStream(CompoundFile& container,
                                                            std::string_view path,
                                                            ImportReportBuilder& report,
                                                            ImportBudget& budget) {
  return readStreamWithinBudget(container, path, report, budget).bytes;
}

PubFile openPubFile(std::span<const std::uint8_t> bytes, ImportReportBuilder& report,
                    ImportBudget& budget) {
  if (!isCompoundFile(bytes)) {
    if (startsWith(bytes, V1_SIGNATURE_FIRST, OLD_SIGNATURE_SECOND)) {
      throw PubFormatError(std::string(TOO_OLD));
    }
    throw PubFormatError("Not a Microsoft Publisher file (not a compound document).");
  }
  // The optional lets the container be created inside the try block and still live after it.
  std::optional<CompoundFile> container;
  try {
    container.emplace(readCompoundFile(bytes));
  } catch (const CfbError& error) {
    throw PubFormatError(std::string("The file is damaged: ") + error.what());
  }
  if (container->skipped() > 0) {
    report.add(ReportSeverity::Dropped, "container.tooDeep",
               "Parts of the file are nested too deeply and were skipped.");
  }

  std::vector<std::uint8_t> contentsBytes =
      readRequiredStream(*container, PUB_CONTENTS_STREAM, budget);
  // The size test comes before the index, so a two-byte stream never has its third byte read.
  if (startsWith(contentsBytes, OLD_SIGNATURE_FIRST, OLD_SIGNATURE_SECOND) &&
      (contentsBytes.size() < 3 || contentsBytes[2] != SIGNATURE_2002_THIRD)) {
    throw PubFormatError(std::string(TOO_OLD));
  }
  PubContents contents = readContents(contentsBytes, report, budget);
  // An empty version means readContents did not recognise the structure. Stopping here avoids
  // reading the text stream for nothing.
  if (contents.version.empty()) {
    throw PubFormatError("Not a Publisher 2003+ file (unrecognised document structure).");
  }
  std::vector<std::uint8_t> textBytes = readRequiredStream(*container, PUB_TEXT_STREAM, budget);

  // A drawing layer too large for the budget counts as missing.
  OptionalRead drawing = readStreamWithinBudget(*container, PUB_DRAWING_STREAM, report, budget);
  if (!drawing.bytes && !drawing.damaged) {
    report.add(ReportSeverity::Dropped, "escher.missing",
               "The file has no drawing layer; shapes and pictures were not imported.");
  }

  // The version is taken from `contents` here, so `contents` itself may be moved into the file
  // only after this statement.
  PubFile file{std::move(*container),
               contents.version,
               std::move(contentsBytes),
               {},
               std::move(textBytes),
               std::move(drawing.bytes),
               {}};
  file.contents = std::move(contents);
  // Maps each inline object id to the shape that carries it. emplace keeps the first shape visited
  // when two carry the same id.
  for (const auto& [sequence, shape] : file.contents.shapes) {
    if (shape.inlineObjectId) file.inlineObjects.emplace(*shape.inlineObjectId, sequence);
  }
  return file;
}

}  // namespace brisle::import
