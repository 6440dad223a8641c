/*
 * Classifies, recreates and words import failures. The kind of a Publisher format error is guessed
 * from its message text; name and kind together then let throwDocumentImportError rebuild the
 * exception, and documentImportFailureMessage choose the sentence for the user.
 */
#include "brisle/import/errors.h"

#include <string>

namespace brisle::import {
namespace {

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool containsAny(const std::string& text, std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles) {
    if (text.find(needle) != std::string::npos) return true;
  }
  return false;
}

std::string quoted(std::string_view name) {
  return "\u201C" + std::string(name) + "\u201D";
}

}  // namespace

// The result depends on the wording of the message, so rewording an error can change its kind.
// Text that matches neither list gives "notPub".
std::string pubFormatErrorKind(std::string_view message) {
  const std::string lower = lowerAscii(message);
  // The search terms must be lower case, since the message has been lowered. Age is tested before
  // damage, so a message with both "older version" and "corrupt" gives "tooOld".
  if (containsAny(lower, {"publisher 97", "publisher 98", "publisher 2000", "2000 or earlier",
                          "older version"})) {
    return "tooOld";
  }
  if (containsAny(lower, {"damaged", "corrupt", "truncated"})) return "damaged";
  return "notPub";
}

// Never returns. An empty name becomes the generic error, and only the Publisher name selects the
// PubFormatError type.
void throwDocumentImportError(const std::string& name, const std::string& message,
                              const std::string& kind) {
  if (name == PUB_FORMAT_ERROR) throw PubFormatError(message, kind);
  throw DocumentImportError(name.empty() ? std::string(GENERIC_ERROR) : name, message, kind);
}

std::string documentImportFailureMessage(const DocumentImportError& error,
                                         std::string_view fileName) {
  const std::string name = quoted(fileName);
  const std::string& errorName = error.name();
  if (errorName == IMPORT_CANCELLED_ERROR) return "Import of " + name + " was cancelled.";
  if (errorName == IMPORT_TIMEOUT_ERROR)
    return "Importing " + name + " took too long and was stopped.";
  if (errorName == IMPORT_CRASHED_ERROR) {
    return "Importing " + name + " stopped unexpectedly (the file may be too large or damaged).";
  }
  if (errorName == PUB_FORMAT_ERROR) {
    if (error.kind() == "tooOld") {
      return name +
             " was saved by Publisher 2000 or earlier (Publisher 97\u20132000 files are not "
             "supported). Open it in Publisher 2003 or later and save it again.";
    }
    if (error.kind() == "damaged") {
      return name + " is a Publisher file, but it is damaged and could not be opened.";
    }
    // Reached for every kind other than the two above, an empty one included.
    return name + " isn't a Microsoft Publisher file.";
  }
  // Errors with other names have no sentence of their own, so their own text is shown.
  return "Could not open " + name + ": " + error.what();
}

}  // namespace brisle::import
