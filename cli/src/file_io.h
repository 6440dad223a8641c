#pragma once

#include <string>

#include "brisle/model/asset_store.h"

namespace brisle::cli {

// Reads a whole file; throws std::runtime_error with a message naming the
// file in curly quotes when it cannot be read.
model::Bytes readFileBytes(const std::string& path);

// Writes a whole file through a temporary file beside it and a rename, so the
// target is never left half-written. Throws std::runtime_error on failure.
void writeFileAtomically(const std::string& path, const model::Bytes& bytes);

// True when both paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace brisle::cli
