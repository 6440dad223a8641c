/*
 * Runs document importers and carries their outcome as a result or as an error made of plain
 * strings. ImportWorker finds an importer by id and turns its exceptions into a reply.
 * DocumentImportRun tracks one import: it starts pending, the first result or failure settles it,
 * and later ones are turned away. Its take then hands out the result or throws the stored error
 * anew.
 */
#include "brisle/import/document_import.h"

#include <algorithm>
#include <exception>
#include <new>

namespace brisle::import {
namespace {

// Name and kind go along with the text because throwDocumentImportError needs them to recreate the
// right exception.
WorkerError workerErrorOf(const DocumentImportError& error) {
  return WorkerError{error.name(), error.what(), error.kind()};
}

}  // namespace

std::vector<std::string> workerImporterIds() {
  return {"import.pub"};
}

ImportWorker::ImportWorker(std::vector<DocumentImporter> importers)
    : importers_(std::move(importers)) {}

bool ImportWorker::serves(std::string_view importerId) const {
  return std::any_of(importers_.begin(), importers_.end(),
                     [&](const DocumentImporter& importer) { return importer.id == importerId; });
}

WorkerReply ImportWorker::import(std::string_view importerId, ByteView bytes,
                                 const std::string& fileName) {
  const auto importer =
      std::find_if(importers_.begin(), importers_.end(),
                   [&](const DocumentImporter& candidate) { return candidate.id == importerId; });
  if (importer == importers_.end()) {
    return {std::nullopt, WorkerError{std::string(GENERIC_ERROR),
                                      "No worker importer \"" + std::string(importerId) + "\".",
                                      {}}};
  }
  try {
    // runDocumentImportNow has already converted standard exceptions, running out of memory
    // included, so one catch clause covers them here.
    return {runDocumentImportNow(*importer, bytes, fileName), std::nullopt};
  } catch (const DocumentImportError& error) {
    return {std::nullopt, workerErrorOf(error)};
  }
}

DocumentImportRun::DocumentImportRun(std::string fileName) : fileName_(std::move(fileName)) {}

// Returns false when the run is already settled, for example by a timeout; the late result is then
// discarded.
bool DocumentImportRun::done(DocumentImportResult result) {
  if (state_ != State::Pending) return false;
  result_ = std::move(result);
  state_ = State::Resolved;
  return true;
}

// The single way into the rejected state. The timeout, cancel and crash methods pass through it,
// so whichever comes first fixes the error and the others return false.
bool DocumentImportRun::reject(WorkerError error) {
  if (state_ != State::Pending) return false;
  error_ = std::move(error);
  state_ = State::Rejected;
  return true;
}

bool DocumentImportRun::failed(const WorkerError& error) {
  return reject(error);
}

bool DocumentImportRun::timedOut() {
  return reject({std::string(IMPORT_TIMEOUT_ERROR), "Import of " + fileName_ + " timed out", {}});
}

bool DocumentImportRun::cancel() {
  return reject(
      {std::string(IMPORT_CANCELLED_ERROR), "Import of " + fileName_ + " was cancelled", {}});
}

bool DocumentImportRun::undeliverable() {
  return reject(
      {std::string(IMPORT_CRASHED_ERROR), "The import result could not be transferred", {}});
}

DocumentImportRun::WorkerFailure DocumentImportRun::workerFailed(const std::string& eventMessage) {
  if (state_ != State::Pending) return WorkerFailure::Settled;
  // A worker that fails before it was ready does not settle the run. It stays pending, so the
  // outcome of an import on the main thread can still be recorded through done or reject.
  if (!ready_) return WorkerFailure::RunOnMainThread;
  reject({std::string(IMPORT_CRASHED_ERROR),
          eventMessage.empty() ? "The import worker stopped" : eventMessage,
          {}});
  return WorkerFailure::Settled;
}

// Meant to be called once, after the run has settled: the result is moved out, and a further call
// ends in the throw at the bottom.
DocumentImportResult DocumentImportRun::take() {
  if (state_ == State::Resolved && result_) {
    DocumentImportResult result = std::move(*result_);
    result_.reset();
    return result;
  }
  if (state_ == State::Pending) {
    throw DocumentImportError(std::string(GENERIC_ERROR), "The import has not finished");
  }
  // This call throws on every path, which is why no return follows.
  throwDocumentImportError(error_.name, error_.message, error_.kind);
}

DocumentImportResult runDocumentImportNow(const DocumentImporter& importer, ByteView bytes,
                                          const std::string& fileName) {
  try {
    return importer.open(bytes, fileName);
  } catch (const DocumentImportError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw DocumentImportError(std::string(GENERIC_ERROR), "the file is too large to import");
  } catch (const std::exception& error) {
    throw DocumentImportError(std::string(GENERIC_ERROR), error.what());
  }
}

}  // namespace brisle::import
