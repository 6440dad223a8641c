// brisle-cli convert: any importable file into a new publication. The file
// is routed like a dropped file; its content is placed into a publication
// made from the defaults, and the import report says what was dropped or
// approximated. Placed text that does not fit its frame flows onto new
// pages by the editor's own autoflow rule, so a converted file looks as it
// would after "Flow into New Pages". A Publisher file's inline pictures are
// moved to the lines their text was laid out on, as the editor does after
// opening it. The publication is then written as a .bdtp container, a PDF,
// or one page as SVG or PNG.

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch_convert.h"
#include "brisle/editor/document_files.h"
#include "brisle/import/document_import.h"
#include "brisle/import/errors.h"
#include "brisle/import/frame.h"
#include "brisle/import/report.h"
#include "brisle/import/session_editor.h"
#include "brisle/model/autoflow.h"
#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/model/items.h"
#include "brisle/model/json.h"
#include "brisle/typeset/layout/autoflow.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "command_registry.h"
#include "file_io.h"
#include "publication_output.h"

namespace brisle::cli {
namespace {

constexpr const char* USAGE =
    "Usage: brisle-cli convert IN -o OUT.bdtp|OUT.pdf|OUT.svg|OUT.png [--page N] "
    "[--report text|json]\n";

enum class ReportFormat { Text, Json };

// Filled in by runConvert's argument loop. An empty input or output means that it was not given.
struct ConvertOptions {
  std::string input;
  std::string output;
  ReportFormat report = ReportFormat::Text;
  long page = 1;  // 1-based, the page an SVG or PNG shows
};

int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli convert: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

std::string baseName(const std::string& path) {
  // Both separators count on every platform, so "a\b/c.docx" gives "c.docx".
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes: "report.v2.docx" gives "report.v2". A name whose only dot comes
  // first, such as ".notes", stays whole, as it would otherwise become empty.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

model::Value autoflowToValue(const model::AutoflowResult& result) {
  return model::Value::object({{"pagesAdded", result.pagesAdded},
                               {"framesAdded", result.framesAdded},
                               {"overflow", result.overflow},
                               {"blankPagesAdded", result.blankPagesAdded}});
}

// The JSON report carries what autoflow did and how many pages were made
// beside the import's entries.
void printReport(CommandContext& context, const import::ImportReport& report, ReportFormat format,
                 const std::optional<model::AutoflowResult>& autoflow = std::nullopt,
                 const model::Value* doc = nullptr) {
  // JSON output is one object and ends here. The text form below leaves out autoflow and doc;
  // runConvert prints the autoflow notice itself.
  if (format == ReportFormat::Json) {
    model::Value value = import::reportToValue(report);
    if (autoflow) value = value.with("autoflow", autoflowToValue(*autoflow));
    if (doc) value = value.with("pages", static_cast<double>((*doc)["pages"].size()));
    context.out << model::toJson(value) << "\n";
    return;
  }
  if (report.entries.empty()) {
    context.out << "Import report: nothing was dropped or approximated.\n";
    return;
  }
  context.out << "Import report:\n";
  for (const import::ReportEntry& entry : report.entries) {
    context.out << "  " << import::severityName(entry.severity) << "  " << entry.code << "  "
                << entry.message;
    if (entry.count > 1) context.out << " (" << entry.count << " times)";
    // Entry pages count from 0 and are printed from 1, so pages 0 and 2 read "page 1, 3". An entry
    // without pages prints no page part.
    for (std::size_t i = 0; i < entry.pages.size(); ++i)
      context.out << (i == 0 ? " — page " : ", ") << entry.pages[i] + 1;
    context.out << "\n";
  }
}

// The common result of both import routes, which the later steps change in place. placedItemId
// also tells runConvert which route was taken: it stays unset for a document import, and
// inlineObjects stays empty for an item import.
struct Converted {
  model::Value doc;
  model::AssetStore assets;
  import::ImportReport report;
  std::optional<std::string> placedItemId;  // what an item import placed
  std::vector<import::InlineObject> inlineObjects;
};

// Moves the inline objects of a document import as the editor does after
// opening one, and reports those whose text did not fit.
void placeInlineObjects(Converted& converted, typeset::TypesetEngine& engine) {
  // Without inline objects there is nothing to move, and the layout work is saved.
  if (converted.inlineObjects.empty()) return;
  // The placer asks for layouts through the callback, which lays out whichever version of the
  // document it is handed and not the one stored in converted.
  const editor::InlineObjectsPlaced placed = editor::inlineObjectPlacer()(
      converted.doc, converted.inlineObjects, [&engine](const model::Value& doc) {
        return std::make_shared<const typeset::DocumentLayout>(engine.layout(doc));
      });
  // Stored before anything else is laid out, so the later steps measure the text with the pictures
  // in their new places.
  converted.doc = placed.doc;
  import::ImportReportBuilder overset;
  // The page is optional; an entry without one is still reported, just with no page to name.
  for (const std::optional<std::size_t>& page : placed.oversetPages) {
    overset.add(import::ReportSeverity::Approx, "text.inline.overset",
                "A picture that sits in overset text was put at the bottom of the last text box "
                "of its story.",
                page);
  }
  // The new entries are appended to the import's own and the whole list is sorted again, so they
  // do not simply trail at the end.
  const import::ImportReport extra = overset.build();
  if (extra.entries.empty()) return;
  converted.report.entries.insert(converted.report.entries.end(), extra.entries.begin(),
                                  extra.entries.end());
  import::sortReportEntries(converted.report.entries);
}

// What the editor adds to a document import's report after its first
// layout: the substituted font families, the Publisher text boxes shrunk
// to fit a substitute face, and the stories that overflow.
void addLayoutEntries(Converted& converted, const typeset::HbFontRegistry& fonts,
                      typeset::TypesetEngine& engine) {
  // This refers into converted.report, so replacing converted.doc further down leaves it valid.
  std::vector<import::ReportEntry>& entries = converted.report.entries;
  for (import::ReportEntry& entry :
       editor::fontSubstitutionEntries(editor::drawnFontSubstitutions(converted.doc, fonts)))
    entries.push_back(std::move(entry));
  // Only a report that carries a Publisher version gets its text boxes fitted; the document of any
  // other import keeps its text as imported.
  if (converted.report.source.publisherVersion) {
    editor::SubstituteFit fit =
        editor::fitSubstitutedText(converted.doc, fonts, [&engine](const model::Value& doc) {
          return std::make_shared<const typeset::DocumentLayout>(engine.layout(doc));
        });
    // The fitted document is taken over even when nothing was shrunk; only the report entry
    // depends on the count.
    converted.doc = std::move(fit.doc);
    if (fit.shrunk > 0) entries.push_back(editor::substituteFitEntry(fit.shrunk));
  }
  // Overflow is measured last, on the fitted document, so a story that fits once it has been
  // shrunk is not reported as overflowing.
  if (auto overflow = editor::textOverflowEntry(converted.doc, engine.layout(converted.doc)))
    entries.push_back(std::move(*overflow));
  import::sortReportEntries(entries);
}

// A refused file's JSON report: what was found before, and why it was
// refused.
void printRefusal(CommandContext& context, import::ImportReport report, const std::string& message,
                  const std::string& kind = {}) {
  // The refusal is added to an ordinary report as "refused": {"message": ..., "kind": ...}, with
  // "kind" left out when it is empty. Callers use this only for JSON output and write the same
  // message to the error stream themselves.
  model::Value refusal = model::Value::object({{"message", message}});
  if (!kind.empty()) refusal = refusal.with("kind", kind);
  context.out << model::toJson(import::reportToValue(report).with("refused", refusal)) << "\n";
}

// Places an item import into a new publication from the defaults.
Converted convertItem(const import::ItemImporter& importer, const model::Bytes& bytes,
                      const std::string& fileName) {
  // The new publication takes its title from the file, so "Notes.txt" is titled "Notes".
  model::DocumentOptions options;
  options.title = withoutExtension(fileName);
  import::SessionEditor editor(model::createDocument(options));
  // The importer works on the session editor, so the document and assets are read from it only
  // after this call; taken earlier, they would lack the placed item.
  std::string itemId = importer.import(editor, bytes, fileName, std::nullopt);
  // The report is left empty here, and the caller fills it from the warnings it collected during
  // the import.
  Converted converted{editor.doc(), editor.assets(), {}, std::nullopt};
  // An empty id leaves placedItemId unset, which keeps runConvert from looking up an item that has
  // no id.
  if (!itemId.empty()) converted.placedItemId = std::move(itemId);
  return converted;
}

// The frame-flow command's own settings: up to 200 pages, empty pages
// taken first.
model::AutoflowOptions commandAutoflowOptions() {
  model::AutoflowOptions options;
  options.maxPages = model::AUTOFLOW_MAX_PAGES;
  options.reuseEmptyPages = true;
  return options;
}

// Checks the whole command line first, then imports, lays out, adjusts and writes the publication,
// and prints the report last. Usage mistakes return EXIT_USAGE before the input is read; failures
// after that return EXIT_FAILURE_STATUS with the message on the error stream.
int runConvert(CommandContext& context) {
  // Asked first because the batch form has options of its own, such as --jobs, which the loop
  // below would refuse as unknown.
  if (isBatchConversion(context.args)) return runBatchConversion(context);
  ConvertOptions options;
  const std::vector<std::string>& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--page") {
      // parsePageNumber stores the number straight into options.page, and the step after it skips
      // the value so that it is not taken for the input file.
      if (i + 1 >= args.size() || !parsePageNumber(args[i + 1], options.page))
        return usageError(context, "--page needs a page number from 1");
      ++i;
    } else if (arg == "-o" || arg == "--output" || arg == "--report") {
      if (i + 1 >= args.size()) return usageError(context, arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--report") {
        if (value != "text" && value != "json")
          return usageError(context,
                            "--report must be \"text\" or \"json\", not \"" + value + "\"");
        options.report = value == "json" ? ReportFormat::Json : ReportFormat::Text;
      } else {
        options.output = value;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone "-" ends up here as well, so it cannot stand for standard input.
      return usageError(context, "unknown option \"" + arg + "\"");
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      return usageError(context, "only one input file may be given");
    }
  }
  if (options.input.empty()) return usageError(context, "no input file given");
  if (options.output.empty()) return usageError(context, "no output file given (-o OUT.bdtp)");

  // The extension decides the output kind, and it is settled before the import so that a mistyped
  // name fails at once.
  const std::optional<OutputKind> kind = outputKindOf(options.output);
  if (!kind) return usageError(context, "the output must be a .bdtp, .pdf, .svg or .png file");
  // Must come before any work on the output, since writing it would replace the source file.
  if (sameFile(options.input, options.output))
    return usageError(context, "the output would overwrite the input");

  const std::string fileName = baseName(options.input);
  // Collects what an item import warns about. The callback below holds a reference to it, so it is
  // declared before the registry and outlives it.
  std::vector<std::string> warnings;
  import::ImportPluginOptions pluginOptions;
  pluginOptions.onWarnings = [&](const std::vector<std::string>& found, const std::string&,
                                 import::ImportEditor&) {
    warnings.insert(warnings.end(), found.begin(), found.end());
  };
  import::ImporterRegistry registry;
  // The importers have to be registered before the lookups by file name below.
  const auto dispose = import::createImportPlugin(std::move(pluginOptions)).activate(registry);

  // These live outside the try block because the report is printed after it.
  Converted converted;
  std::optional<model::AutoflowResult> autoflow;
  try {
    const model::Bytes bytes = readFileBytes(options.input);
    // Document importers are asked first, so a name that both kinds accept is opened as a whole
    // document and not placed as an item.
    if (auto document = registry.documentImporterFor(fileName)) {
      try {
        import::DocumentImportResult result =
            import::runDocumentImportNow(*document, bytes, fileName);
        // The empty placedItemId marks this as a document import for the steps below.
        converted =
            Converted{result.doc, result.assets, result.report, std::nullopt, result.inlineObjects};
      } catch (const import::DocumentImportError& error) {
        // Caught here and not by the outer handlers because only this error has a kind to put in
        // the JSON refusal and a message made from the file name.
        const std::string message = import::documentImportFailureMessage(error, fileName);
        if (options.report == ReportFormat::Json)
          printRefusal(context, import::reportFromWarnings(fileName, {}), message, error.kind());
        context.err << message << "\n";
        return EXIT_FAILURE_STATUS;
      }
    } else if (auto importer = registry.importerFor(fileName)) {
      converted = convertItem(*importer, bytes, fileName);
      // Must follow convertItem, because the warnings arrive through the callback while it runs.
      converted.report = import::reportFromWarnings(fileName, warnings);
    } else {
      const std::string message =
          "\u201C" + fileName + "\u201D is not a file type that can be imported.";
      if (options.report == ReportFormat::Json)
        printRefusal(context, import::reportFromWarnings(fileName, {}), message);
      context.err << message << "\n";
      return EXIT_FAILURE_STATUS;
    }

    PublicationTypesetter typesetter(converted.doc, converted.assets);
    typeset::TypesetEngine& engine = typesetter.engine();
    // Prepares the engine for this document before the first layout is asked of it.
    engine.prepare(converted.doc);
    // Pictures move before the text is fitted and measured, since where they sit can change how
    // the text runs.
    placeInlineObjects(converted, engine);
    // An imported document only has its overflow reported, while a placed text item is flowed onto
    // new pages just below.
    if (!converted.placedItemId) addLayoutEntries(converted, typesetter.fonts(), engine);
    // The first test guards the lookup, which needs an id. A placed item that is not text goes to
    // the output as it is.
    if (converted.placedItemId &&
        model::getItem(converted.doc, *converted.placedItemId)["type"].asStringView() == "text") {
      typeset::AutoflowOutcome flowed = typeset::autoflowDocument(
          converted.doc, *converted.placedItemId, commandAutoflowOptions(), engine);
      converted.doc = std::move(flowed.doc);
      autoflow = flowed.result;
    }

    OutputOptions output;
    // The typed page counts from 1 and the output option from 0, so "--page 3" becomes 2.
    output.page = static_cast<std::size_t>(options.page - 1);
    // Checked only now because autoflow may have added pages: a text that starts on one page and
    // gains two makes "--page 3" valid. The other output kinds show no single page, so --page is
    // not checked for them.
    if ((*kind == OutputKind::Svg || *kind == OutputKind::Png) &&
        !hasPage(context.err, "convert", converted.doc, options.page))
      return EXIT_FAILURE_STATUS;
    // A .bdtp file is written without a final layout, so an empty one is passed and the layout
    // pass is saved.
    const typeset::DocumentLayout layout = *kind == OutputKind::Publication
                                               ? typeset::DocumentLayout{}
                                               : typesetter.finalLayout(converted.doc);
    // The complete output is built in memory before the write starts, so a failure while rendering
    // leaves an existing output file untouched.
    writeFileAtomically(options.output, publicationOutput(*kind, converted.doc, converted.assets,
                                                          layout, typesetter.fonts(), output));
  } catch (const import::ImportError& error) {
    // Unlike the other handlers, this one reports the warnings gathered before the import failed.
    if (options.report == ReportFormat::Json)
      printRefusal(context, import::reportFromWarnings(fileName, warnings), error.what());
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the std::exception one, which would otherwise catch
    // bad_alloc and print its bare message.
    context.err << "\u201C" << fileName << "\u201D is too large to convert: not enough memory.\n";
    return EXIT_FAILURE_STATUS;
  } catch (const std::exception& error) {
    if (options.report == ReportFormat::Json)
      printRefusal(context, import::reportFromWarnings(fileName, {}), error.what());
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }

  // Reached only once the file has been written. The document is the flowed one, so the JSON page
  // count includes the pages autoflow added.
  printReport(context, converted.report, options.report, autoflow, &converted.doc);
  if (options.report == ReportFormat::Text) {
    if (autoflow) {
      const std::string notice = model::autoflowNotice(*autoflow);
      if (!notice.empty()) context.out << notice << "\n";
      // Text that still overflows although no page was added gets a warning of its own.
      if (autoflow->overflow && autoflow->pagesAdded == 0)
        context.out << "Warning: the text does not fit its text box.\n";
    }
    context.out << "Wrote " << options.output << "\n";
  }
  return EXIT_OK;
}

// Constructing this object at start-up adds the command to the registry, from which it is found by
// its name.
const RegisterCommand REGISTER_CONVERT(
    {"convert",
     "convert IN -o OUT.bdtp|OUT.pdf|OUT.svg|OUT.png [--page N] [--report text|json]\n"
     "  convert --batch IN_DIR -o OUT_DIR --to pdf,bdtp [--jobs N] [--report REPORT.json] "
     "[--timeout SECONDS]",
     "Import a file into a new publication, flow its text onto new pages until it fits, write "
     "the publication, its PDF or one page (default 1) as SVG or PNG, and print the import "
     "report. With --batch, every Publisher, Word, HTML and Markdown file under IN_DIR, in "
     "parallel, into the same folders under OUT_DIR, never overwriting, with one report.",
     &runConvert});

}  // namespace
}  // namespace brisle::cli
