#pragma once

// A document import result as it crosses between the import worker and the
// editor: the publication, the report and the inline objects as JSON text,
// and each asset's bytes as its own Uint8Array, so that the worker can hand
// the buffers over without copying them.

#include <emscripten/val.h>

#include <vector>

#include "brisle/import/document_import.h"

namespace brisle::web {

std::vector<std::uint8_t> bytesOf(const emscripten::val& array);
// A copy outside the module's memory, which may move when it grows.
emscripten::val toUint8Array(std::span<const std::uint8_t> bytes);
// The same for drawing commands.
emscripten::val toFloat64Array(std::span<const double> numbers);

// {doc, assets: {id: Uint8Array}, report, inlineObjects}
emscripten::val resultToTransfer(const import::DocumentImportResult& result);
// Throws when the message is not such a record.
import::DocumentImportResult resultFromTransfer(const emscripten::val& transfer);

// The report record of reportToValue, read back.
import::ImportReport reportFromValue(const model::Value& record);

}  // namespace brisle::web
