// The import worker's side of the core: the same module, instantiated in a
// background worker, answering one "import" request with the reply message
// the editor expects ({type: "done", result} or {type: "error", error}).
// The worker shares nothing with the editor; it needs only the text
// services (legacy code pages, collation) and the document importers.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "brisle/editor/document_files.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/import/document_import.h"
#include "browser_text_services.h"
#include "import_transfer.h"

namespace brisle::web {

using emscripten::val;

class ImportWorkerCore {
 public:
  ImportWorkerCore() : worker_(editor::workerDocumentImporters()) {}
  ~ImportWorkerCore() {
    if (textServices_) model::setTextServices(nullptr);
  }

  void setTextBridge(val bridge) {
    textServices_ = std::make_unique<BrowserTextServices>(std::move(bridge));
    model::setTextServices(textServices_.get());
  }

  bool serves(const std::string& importerId) const { return worker_.serves(importerId); }

  val importDocument(const std::string& importerId, const val& bytes, const std::string& fileName) {
    std::vector<std::uint8_t> data = bytesOf(bytes);
    import::WorkerReply reply = worker_.import(importerId, data, fileName);
    val message = val::object();
    if (reply.result) {
      message.set("type", std::string("done"));
      message.set("result", resultToTransfer(*reply.result));
      return message;
    }
    const import::WorkerError error = reply.error.value_or(import::WorkerError{
        std::string(import::GENERIC_ERROR), editor::t("toast.importFailedPlain"), {}});
    val described = val::object();
    described.set("name", error.name);
    described.set("message", error.message);
    described.set("kind", error.kind);
    message.set("type", std::string("error"));
    message.set("error", described);
    return message;
  }

 private:
  import::ImportWorker worker_;
  std::unique_ptr<BrowserTextServices> textServices_;
};

EMSCRIPTEN_BINDINGS(brisle_import_worker) {
  emscripten::class_<ImportWorkerCore>("ImportWorkerCore")
      .constructor<>()
      .function("setTextBridge", &ImportWorkerCore::setTextBridge)
      .function("serves", &ImportWorkerCore::serves)
      .function("importDocument", &ImportWorkerCore::importDocument);
}

}  // namespace brisle::web
