/*
 * Checks how opening a whole publication ends, in a result or in one of several errors, with a
 * stub in place of a real parser. An error carries a name and, for Publisher files, a kind; the
 * failure text is picked from these. ImportWorker turns what an importer returns or throws into a
 * plain reply. DocumentImportRun is fed events such as done, failed, cancel or a timeout, settles
 * on the first one that ends it, and take() then returns the result or throws the error.
 * runDocumentImportNow calls the importer directly.
 */
#include <gtest/gtest.h>

#include "brisle/import/document_import.h"
#include "brisle/import/errors.h"
#include "brisle/model/defaults.h"

namespace brisle::import {
namespace {

// Builds an importer under the publication id whose open step ignores the bytes and file name, so
// a test decides the outcome by what its callable returns or throws. The lambda captures the
// callable by value because the parameter is gone once this function returns.
DocumentImporter fakePublisher(std::function<DocumentImportResult()> open) {
  return DocumentImporter{
      "import.pub", "Microsoft Publisher", {"pub"}, {}, [open](ByteView, const std::string&) {
        return open();
      }};
}

// The file name doubles as a marker: a test that later reads a.pub from a report knows this result
// came through unchanged.
DocumentImportResult aResult() {
  DocumentImportResult result;
  result.doc = model::createDocument();
  result.report.source.fileName = "a.pub";
  return result;
}

TEST(PubFormatErrorKind, FromTheMessage) {
  struct Case {
    const char* message;
    const char* kind;
  };
  // The kind comes from words in the message, whatever their case: the upper-case PUBLISHER 2000
  // still gives tooOld. A message with no telling word, such as the one about Quill, ends up as
  // notPub.
  for (const Case& c :
       {Case{"Saved by Publisher 98", "tooOld"}, Case{"This is a PUBLISHER 2000 file", "tooOld"},
        Case{"Publisher 2000 or earlier", "tooOld"}, Case{"An older version wrote it", "tooOld"},
        Case{"The CONTENTS stream is truncated", "damaged"},
        Case{"Corrupt sector chain", "damaged"}, Case{"No Quill stream", "notPub"}}) {
    EXPECT_EQ(pubFormatErrorKind(c.message), c.kind) << c.message;
  }
  // A kind passed to the constructor is kept as given, without reading the message.
  EXPECT_EQ(PubFormatError("whatever", "damaged").kind(), "damaged");
  EXPECT_EQ(PubFormatError("x").name(), "PubFormatError");
}

TEST(DocumentImportFailureMessage, ByError) {
  struct Case {
    // Held by value as the general error type, so a PubFormatError is converted when the table is
    // built. Its kind has to survive that conversion, since the three Publisher rows share the
    // text x and differ in nothing else.
    DocumentImportError error;
    const char* message;
  };
  // The text x appears in none of the expected messages, which shows that the name or kind picks a
  // fixed sentence. The last row, with the plain name Error, is the one that passes its own text
  // through.
  const Case cases[] = {
      {DocumentImportError("ImportCancelledError", "x"),
       "Import of \u201Ca.pub\u201D was cancelled."},
      {DocumentImportError("ImportTimeoutError", "x"),
       "Importing \u201Ca.pub\u201D took too long and was stopped."},
      {DocumentImportError("ImportCrashedError", "x"),
       "Importing \u201Ca.pub\u201D stopped unexpectedly (the file may be too large or damaged)."},
      {PubFormatError("x", "tooOld"),
       "\u201Ca.pub\u201D was saved by Publisher 2000 or earlier (Publisher 97\u20132000 files are "
       "not supported). Open it in Publisher 2003 or later and save it again."},
      {PubFormatError("x", "damaged"),
       "\u201Ca.pub\u201D is a Publisher file, but it is damaged and could not be opened."},
      {PubFormatError("x", "notPub"), "\u201Ca.pub\u201D isn't a Microsoft Publisher file."},
      {DocumentImportError("Error", "disk on fire"),
       "Could not open \u201Ca.pub\u201D: disk on fire"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(documentImportFailureMessage(c.error, "a.pub"), c.message);
}

TEST(ImportWorker, AnswersWithTheResultOrAnError) {
  ImportWorker worker({fakePublisher(aResult)});
  EXPECT_TRUE(worker.serves("import.pub"));
  WorkerReply reply = worker.import("import.pub", {}, "a.pub");
  ASSERT_TRUE(reply.result);
  EXPECT_FALSE(reply.error);

  // An id the worker doesn't serve comes back as an error in the reply, not as an exception.
  reply = worker.import("import.docx", {}, "a.docx");
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->message, "No worker importer \"import.docx\".");

  // The exception is flattened into name and kind fields. No kind is passed here, so damaged is
  // derived from the message.
  ImportWorker failing({fakePublisher(
      []() -> DocumentImportResult { throw PubFormatError("The file is damaged"); })});
  reply = failing.import("import.pub", {}, "a.pub");
  ASSERT_TRUE(reply.error);
  EXPECT_EQ(reply.error->name, "PubFormatError");
  EXPECT_EQ(reply.error->kind, "damaged");
  EXPECT_EQ(workerImporterIds(), (std::vector<std::string>{"import.pub"}));
}

TEST(DocumentImportRun, AWorkerErrorKeepsItsKind) {
  DocumentImportRun run("a.pub");
  run.workerReady();
  // The run receives plain strings, yet take() must throw a real PubFormatError again, or the
  // catch below would not match and the kind-specific message would be lost.
  EXPECT_TRUE(run.failed({"PubFormatError", "bad", "damaged"}));
  try {
    run.take();
    FAIL();
  } catch (const PubFormatError& error) {
    EXPECT_EQ(documentImportFailureMessage(error, "a.pub"),
              "\u201Ca.pub\u201D is a Publisher file, but it is damaged and could not be opened.");
  }
}

TEST(DocumentImportRun, SettlesOnceOnTheFirstEvent) {
  DocumentImportRun run("a.pub");
  // Cancelling settles the run, so the later done() and timedOut() return false and leave both the
  // state and the stored error as they were.
  EXPECT_TRUE(run.cancel());
  // The main-thread open that finishes afterwards is ignored.
  EXPECT_FALSE(run.done(aResult()));
  EXPECT_FALSE(run.timedOut());
  EXPECT_EQ(run.state(), DocumentImportRun::State::Rejected);
  try {
    run.take();
    FAIL();
  } catch (const DocumentImportError& error) {
    EXPECT_EQ(error.name(), "ImportCancelledError");
    EXPECT_STREQ(error.what(), "Import of a.pub was cancelled");
  }
}

TEST(DocumentImportRun, Outcomes) {
  {
    // Each outcome gets its own run, because a settled run accepts no second event.
    DocumentImportRun run("a.pub");
    EXPECT_TRUE(run.timedOut());
    EXPECT_THROW(run.take(), DocumentImportError);
  }
  {
    DocumentImportRun run("a.pub");
    EXPECT_TRUE(run.undeliverable());
    try {
      run.take();
    } catch (const DocumentImportError& error) {
      EXPECT_EQ(error.name(), "ImportCrashedError");
      EXPECT_STREQ(error.what(), "The import result could not be transferred");
    }
  }
  {
    DocumentImportRun run("a.pub");
    EXPECT_TRUE(run.done(aResult()));
    EXPECT_EQ(run.take().report.source.fileName, "a.pub");
  }
}

TEST(DocumentImportRun, AWorkerThatFailsBeforeReadyFallsBackToTheMainThread) {
  // A worker that fails before workerReady() leaves the run Pending, so the caller can still open
  // the file on the main thread and settle the same run with that outcome. After workerReady() the
  // same failure settles the run.
  DocumentImportRun early("a.pub");
  EXPECT_EQ(early.workerFailed("boom"), DocumentImportRun::WorkerFailure::RunOnMainThread);
  EXPECT_EQ(early.state(), DocumentImportRun::State::Pending);

  DocumentImportRun late("a.pub");
  late.workerReady();
  EXPECT_EQ(late.workerFailed(), DocumentImportRun::WorkerFailure::Settled);
  try {
    late.take();
  } catch (const DocumentImportError& error) {
    EXPECT_EQ(error.name(), "ImportCrashedError");
    EXPECT_STREQ(error.what(), "The import worker stopped");
  }
}

TEST(RunDocumentImportNow, WrapsForeignExceptions) {
  // An exception from outside the import error types is rewrapped under the name Error with its
  // text kept, so callers need to catch just DocumentImportError.
  const DocumentImporter importer =
      fakePublisher([]() -> DocumentImportResult { throw std::runtime_error("odd"); });
  try {
    runDocumentImportNow(importer, {}, "a.pub");
    FAIL();
  } catch (const DocumentImportError& error) {
    EXPECT_EQ(error.name(), "Error");
    EXPECT_STREQ(error.what(), "odd");
  }
}

}  // namespace
}  // namespace brisle::import
