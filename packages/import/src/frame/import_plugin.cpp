// The import plug-in: the eight importers in their routing order.

#include <iostream>
#include <new>

#include "brisle/import/errors.h"
#include "brisle/import/frame.h"
#include "brisle/import/images/place_image.h"
#include "brisle/import/metafile/metafile_import.h"
#include "brisle/import/pub/pub_import.h"
#include "brisle/import/svg/svg_import.h"
#include "brisle/import/text_import.h"

namespace brisle::import {
namespace {

using FormatFunction =
    std::function<ItemImportResult(ImportEditor& editor, ByteView bytes,
                                   const std::string& fileName, std::optional<model::Point> point)>;

// The fallback when no handler was given. It takes the editor only to match the arguments of a
// handler, and ignores it.
void logWarnings(const std::vector<std::string>& warnings, const std::string& fileName,
                 ImportEditor&) {
  for (const std::string& warning : warnings)
    std::cerr << "[brisle] import of " << fileName << ": " << warning << "\n";
}

std::string tooLargeMessage(const std::string& fileName) {
  // Looks for both kinds of slash, so Windows and Unix paths are both cut down to the file name; a
  // name without a slash is used whole.
  const std::size_t slash = fileName.find_last_of("/\\");
  return (slash == std::string::npos ? fileName : fileName.substr(slash + 1)) +
         " is too large to import.";
}

// Gives every item importer the same shell around its format function: memory failures become an
// ImportError, and the outcome goes to runItemImport, which reports the warnings and returns the
// item id or throws.
ItemImporter itemImporter(std::string id, std::string label, std::vector<std::string> extensions,
                          std::vector<std::string> mimeTypes, FormatFunction format,
                          const WarningsHandler& onWarnings) {
  ItemImporter importer{std::move(id), std::move(label), std::move(extensions),
                        std::move(mimeTypes), nullptr};
  // Both functions are captured by value because the importer lives on after this call, while
  // onWarnings is only a reference here.
  importer.import = [format = std::move(format), onWarnings](ImportEditor& editor, ByteView bytes,
                                                             const std::string& fileName,
                                                             std::optional<model::Point> point) {
    // Declared outside the try so that runItemImport can run after it; a memory failure in a
    // warnings handler is then not mistaken for a file that is too large.
    ItemImportResult result;
    try {
      result = format(editor, bytes, fileName, point);
    } catch (const std::bad_alloc&) {
      // A file that asks for more memory than there is is refused in the
      // user's words; the allocator's own text means nothing to them.
      throw ImportError(tooLargeMessage(fileName));
    }
    return runItemImport(result, fileName, editor, onWarnings);
  };
  return importer;
}

// Shared by the plain text, Markdown, HTML and Word importers. Nothing passed on says which of
// them was chosen, so importTextFile has only the bytes and the file name to tell the formats
// apart.
FormatFunction textFormat() {
  return [](ImportEditor& editor, ByteView bytes, const std::string& fileName,
            std::optional<model::Point> point) {
    return importTextFile(editor, bytes, fileName, point);
  };
}

FormatFunction pictureFormat() {
  return
      [](ImportEditor& editor, ByteView bytes, const std::string& fileName,
         std::optional<model::Point> point) { return placeImage(editor, bytes, fileName, point); };
}

FormatFunction svgFormat() {
  return [](ImportEditor& editor, ByteView bytes, const std::string& fileName,
            std::optional<model::Point> point) { return placeSvg(editor, bytes, fileName, point); };
}

// importMetafile is handed a callback for SVG data, which sends it through placeSvg, the same
// function that SVG files use.
FormatFunction metafileFormat() {
  return [](ImportEditor& editor, ByteView bytes, const std::string& fileName,
            std::optional<model::Point> point) {
    return importMetafile(
        editor, bytes, fileName, point,
        [](ImportEditor& target, ByteView svg, const std::string& name,
           std::optional<model::Point> at) { return placeSvg(target, svg, name, at); });
  };
}

// Goes without the shell of itemImporter, since it opens a whole document and has no item id to
// return; runDocumentImportNow does the matching translation of exceptions. The id is also listed
// by workerImporterIds, so change the two together.
DocumentImporter publisherImporter() {
  return DocumentImporter{
      "import.pub", "Microsoft Publisher", PUB_EXTENSIONS(), PUB_MIME_TYPES(),
      [](ByteView bytes, const std::string& fileName) { return importPub(bytes, fileName); }};
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The other list functions below work the same way.
const std::vector<std::string>& IMAGE_EXTENSIONS() {
  static const std::vector<std::string> extensions = {"png",  "jpg", "jpeg", "jpe", "jfif", "gif",
                                                      "webp", "bmp", "dib",  "tif", "tiff"};
  return extensions;
}

// The union of what the four text importers accept. createImportPlugin spells the extensions out
// again for each importer, so a new one belongs in both places.
const std::vector<std::string>& TEXT_EXTENSIONS() {
  static const std::vector<std::string> extensions = {"txt",  "text", "md",    "markdown",
                                                      "html", "htm",  "xhtml", "docx"};
  return extensions;
}

const std::vector<std::string>& PUB_EXTENSIONS() {
  static const std::vector<std::string> extensions = {"pub"};
  return extensions;
}

const std::vector<std::string>& PUB_MIME_TYPES() {
  static const std::vector<std::string> types = {"application/x-mspublisher",
                                                 "application/vnd.ms-publisher"};
  return types;
}

std::string runItemImport(const ItemImportResult& result, const std::string& fileName,
                          ImportEditor& editor, const WarningsHandler& onWarnings) {
  // Warnings are passed on before the result is checked, so they are reported even when the import
  // then fails.
  if (!result.warnings.empty()) {
    if (onWarnings) {
      onWarnings(result.warnings, fileName, editor);
    } else {
      logWarnings(result.warnings, fileName, editor);
    }
  }
  // Without an item the first warning doubles as the error text: the warnings "a" and "b" are both
  // reported, then "a" is thrown. The general sentence is used only when there are no warnings.
  if (!result.itemId) {
    throw ImportError(result.warnings.empty() ? "Could not import " + fileName
                                              : result.warnings.front());
  }
  return *result.itemId;
}

// Only describes the plug-in; nothing is registered until activate is called with a registry.
ImportPlugin createImportPlugin(ImportPluginOptions options) {
  ImportPlugin plugin;
  plugin.id = std::string(IMPORT_PLUGIN_ID);
  plugin.name = std::string(IMPORT_PLUGIN_NAME);
  // The handler moves into the closure and is copied from there into each item importer, so the
  // importers do not depend on the options object.
  plugin.activate = [onWarnings = std::move(options.onWarnings)](ImporterRegistry& registry) {
    // Gathers one disposer per registration, so that a single call can undo them all.
    std::vector<ImporterRegistry::Disposer> disposers;
    const auto add = [&](ItemImporter importer) {
      disposers.push_back(registry.registerImporter(std::move(importer)));
    };
    add(itemImporter("import.image", "Picture", IMAGE_EXTENSIONS(),
                     {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp",
                      "image/x-ms-bmp", "image/tiff"},
                     pictureFormat(), onWarnings));
    add(itemImporter("import.svg", "SVG drawing", {"svg"}, {"image/svg+xml"}, svgFormat(),
                     onWarnings));
    add(itemImporter("import.metafile", "Windows metafile (WMF/EMF)", {"wmf", "emf"},
                     {"image/wmf", "image/x-wmf", "image/emf", "image/x-emf"}, metafileFormat(),
                     onWarnings));
    add(itemImporter("import.text", "Text file", {"txt", "text"}, {"text/plain"}, textFormat(),
                     onWarnings));
    add(itemImporter("import.markdown", "Markdown", {"md", "markdown"}, {"text/markdown"},
                     textFormat(), onWarnings));
    add(itemImporter("import.html", "Web page (HTML)", {"html", "htm", "xhtml"},
                     {"text/html", "application/xhtml+xml"}, textFormat(), onWarnings));
    add(itemImporter("import.docx", "Word document", {"docx"},
                     {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
                     textFormat(), onWarnings));
    // Registered through its own method because it is a DocumentImporter, but its disposer joins
    // the others.
    disposers.push_back(registry.registerDocumentImporter(publisherImporter()));
    // The list moves into the returned closure, since the local vector is gone when activate
    // returns. Calling the closure runs the disposers in the order of registration.
    return ImporterRegistry::Disposer([disposers = std::move(disposers)] {
      for (const auto& dispose : disposers)
        dispose();
    });
  };
  return plugin;
}

// One shared instance, created on first use with the default options. A caller that wants its own
// warnings handler has to use createImportPlugin instead.
const ImportPlugin& importPlugin() {
  static const ImportPlugin plugin = createImportPlugin();
  return plugin;
}

}  // namespace brisle::import
