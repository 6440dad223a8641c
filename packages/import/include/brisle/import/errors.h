#pragma once

// The failures of imports. An item import that cannot insert anything
// throws ImportError with the message the user sees. A document import
// fails with a DocumentImportError that carries a `name` (and a `kind` for
// Publisher format errors), because the failure may have to cross from the
// import worker to the main thread as plain data and be rebuilt there.

#include <stdexcept>
#include <string>
#include <string_view>

namespace brisle::import {

class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view PUB_FORMAT_ERROR = "PubFormatError";
inline constexpr std::string_view IMPORT_TIMEOUT_ERROR = "ImportTimeoutError";
inline constexpr std::string_view IMPORT_CANCELLED_ERROR = "ImportCancelledError";
inline constexpr std::string_view IMPORT_CRASHED_ERROR = "ImportCrashedError";
// Any other failure of a document import.
inline constexpr std::string_view GENERIC_ERROR = "Error";

class DocumentImportError : public std::runtime_error {
 public:
  DocumentImportError(std::string name, const std::string& message, std::string kind = {})
      : std::runtime_error(message), name_(std::move(name)), kind_(std::move(kind)) {}
  const std::string& name() const noexcept { return name_; }
  // Empty except for Publisher format errors.
  const std::string& kind() const noexcept { return kind_; }

 private:
  std::string name_;
  std::string kind_;
};

// "tooOld", "damaged" or "notPub", from the wording of a message.
std::string pubFormatErrorKind(std::string_view message);

// A Publisher file that cannot be opened at all. Without a kind, the kind is
// derived from the message.
class PubFormatError : public DocumentImportError {
 public:
  explicit PubFormatError(const std::string& message, std::string kind = {})
      : DocumentImportError(std::string(PUB_FORMAT_ERROR), message,
                            kind.empty() ? pubFormatErrorKind(message) : std::move(kind)) {}
};

// Rethrows an error that crossed from the worker as {name, message, kind}:
// a PubFormatError comes back as one, with its kind.
[[noreturn]] void throwDocumentImportError(const std::string& name, const std::string& message,
                                           const std::string& kind);

// What the application tells the user when opening `fileName` failed.
std::string documentImportFailureMessage(const DocumentImportError& error,
                                         std::string_view fileName);

}  // namespace brisle::import
