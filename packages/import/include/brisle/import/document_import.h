#pragma once

// Running a document import. The application runs a document importer in a
// background worker (its own instance of this library) with a time limit,
// and falls back to the main thread when no worker can be had. The threads,
// timers and the worker itself belong to the platform; what is fixed here is
// the part that must behave the same everywhere:
//
//  * ImportWorker is the worker's side: a table of the importers it serves
//    and the answer to one "import" request, as plain data;
//  * DocumentImportRun is the main thread's side: it settles exactly once,
//    on whichever of done, error, time-out, cancel or a worker failure comes
//    first, and ignores everything after that;
//  * runDocumentImportNow is the synchronous main-thread path, which the
//    command-line tool uses directly.

#include <optional>
#include <string>
#include <vector>

#include "brisle/import/errors.h"
#include "brisle/import/frame.h"

namespace brisle::import {

inline constexpr double DEFAULT_IMPORT_TIMEOUT_MS = 60000;
inline constexpr std::string_view IMPORT_WORKER_NAME = "brisle-import";

struct DocumentImportOptions {
  double timeoutMs = DEFAULT_IMPORT_TIMEOUT_MS;
  bool worker = true;  // false forces the main thread
};

// An error as it crosses between worker and main thread.
struct WorkerError {
  std::string name;
  std::string message;
  std::string kind;
};

// The worker's reply to one "import" request: exactly one of the two.
struct WorkerReply {
  std::optional<DocumentImportResult> result;
  std::optional<WorkerError> error;
};

class ImportWorker {
 public:
  explicit ImportWorker(std::vector<DocumentImporter> importers);
  bool serves(std::string_view importerId) const;
  // Never throws: failures come back as errors.
  WorkerReply import(std::string_view importerId, ByteView bytes, const std::string& fileName);

 private:
  std::vector<DocumentImporter> importers_;
};

// The document importers a worker serves: "import.pub" only.
std::vector<std::string> workerImporterIds();

class DocumentImportRun {
 public:
  enum class State { Pending, Resolved, Rejected };
  // What the caller does after a worker failure.
  enum class WorkerFailure { RunOnMainThread, Settled };

  explicit DocumentImportRun(std::string fileName);

  void workerReady() { ready_ = true; }
  bool isWorkerReady() const { return ready_; }

  // Each returns whether this call settled the run; calls after the run has
  // settled change nothing.
  bool done(DocumentImportResult result);
  bool failed(const WorkerError& error);
  bool timedOut();
  bool cancel();
  bool undeliverable();  // a worker message that could not be deserialised
  // A worker error event. Before "ready" the worker failed to start and the
  // import must rerun on the main thread; afterwards the run is rejected.
  WorkerFailure workerFailed(const std::string& eventMessage = {});

  State state() const { return state_; }
  // The result, or throws the rejection. Only once settled.
  DocumentImportResult take();

 private:
  bool reject(WorkerError error);

  std::string fileName_;
  bool ready_ = false;
  State state_ = State::Pending;
  std::optional<DocumentImportResult> result_;
  WorkerError error_;
};

// Opens the file on the calling thread: the result, or DocumentImportError
// (any other exception is wrapped as a generic error).
DocumentImportResult runDocumentImportNow(const DocumentImporter& importer, ByteView bytes,
                                          const std::string& fileName);

}  // namespace brisle::import
