// brisle-cli convert: any importable file into a new publication. The file
// is routed like a dropped file; its content is placed into a publication
// made from the defaults, and the import report says what was dropped or
// approximated. Text that does not fit its frame stays overset for now:
// flowing it onto new pages needs the text layout.

#include <exception>
#include <ostream>
#include <string>
#include <vector>

#include "brisle/import/document_import.h"
#include "brisle/import/errors.h"
#include "brisle/import/frame.h"
#include "brisle/import/report.h"
#include "brisle/import/session_editor.h"
#include "brisle/model/container.h"
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "command_registry.h"
#include "file_io.h"

namespace brisle::cli {
namespace {

constexpr const char* USAGE = "Usage: brisle-cli convert IN -o OUT.bdtp [--report text|json]\n";

enum class ReportFormat { Text, Json };

struct ConvertOptions {
  std::string input;
  std::string output;
  ReportFormat report = ReportFormat::Text;
};

int usageError(CommandContext& context, const std::string& message) {
  context.err << "brisle-cli convert: " << message << "\n" << USAGE;
  return EXIT_USAGE;
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string outputExtension(const std::string& path) {
  const std::string name = baseName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : import::routingExtension(name.substr(dot));
}

void printReport(CommandContext& context, const import::ImportReport& report, ReportFormat format) {
  if (format == ReportFormat::Json) {
    context.out << model::toJson(import::reportToValue(report)) << "\n";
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
    context.out << "\n";
  }
}

struct Converted {
  model::Value doc;
  model::AssetStore assets;
  import::ImportReport report;
};

// Places an item import into a new publication from the defaults.
Converted convertItem(const import::ItemImporter& importer, const model::Bytes& bytes,
                      const std::string& fileName) {
  model::DocumentOptions options;
  options.title = withoutExtension(fileName);
  import::SessionEditor editor(model::createDocument(options));
  importer.import(editor, bytes, fileName, std::nullopt);
  return Converted{editor.doc(), editor.assets(), {}};
}

int runConvert(CommandContext& context) {
  ConvertOptions options;
  const std::vector<std::string>& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o" || arg == "--output" || arg == "--report") {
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
      return usageError(context, "unknown option \"" + arg + "\"");
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      return usageError(context, "only one input file may be given");
    }
  }
  if (options.input.empty()) return usageError(context, "no input file given");
  if (options.output.empty()) return usageError(context, "no output file given (-o OUT.bdtp)");

  const std::string extension = outputExtension(options.output);
  if (extension == "pdf" || extension == "svg" || extension == "png") {
    context.err << "brisle-cli convert: " << extension
                << " output is not available yet; convert writes .bdtp publications only.\n";
    return EXIT_FAILURE_STATUS;
  }
  if (extension != model::CONTAINER_EXTENSION)
    return usageError(context, "the output must be a .bdtp file");
  if (sameFile(options.input, options.output))
    return usageError(context, "the output would overwrite the input");

  const std::string fileName = baseName(options.input);
  std::vector<std::string> warnings;
  import::ImportPluginOptions pluginOptions;
  pluginOptions.onWarnings = [&](const std::vector<std::string>& found, const std::string&,
                                 import::ImportEditor&) {
    warnings.insert(warnings.end(), found.begin(), found.end());
  };
  import::ImporterRegistry registry;
  const auto dispose = import::createImportPlugin(std::move(pluginOptions)).activate(registry);

  Converted converted;
  try {
    const model::Bytes bytes = readFileBytes(options.input);
    if (auto document = registry.documentImporterFor(fileName)) {
      try {
        import::DocumentImportResult result =
            import::runDocumentImportNow(*document, bytes, fileName);
        converted = Converted{result.doc, result.assets, result.report};
      } catch (const import::DocumentImportError& error) {
        context.err << import::documentImportFailureMessage(error, fileName) << "\n";
        return EXIT_FAILURE_STATUS;
      }
    } else if (auto importer = registry.importerFor(fileName)) {
      converted = convertItem(*importer, bytes, fileName);
      converted.report = import::reportFromWarnings(fileName, warnings);
    } else {
      context.err << "\u201C" << fileName << "\u201D is not a file type that can be imported.\n";
      return EXIT_FAILURE_STATUS;
    }
    writeFileAtomically(options.output, model::writeContainer(converted.doc, converted.assets));
  } catch (const import::ImportError& error) {
    if (options.report == ReportFormat::Json && !warnings.empty())
      printReport(context, import::reportFromWarnings(fileName, warnings), options.report);
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  } catch (const std::runtime_error& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }

  printReport(context, converted.report, options.report);
  if (options.report == ReportFormat::Text) context.out << "Wrote " << options.output << "\n";
  return EXIT_OK;
}

const RegisterCommand REGISTER_CONVERT({"convert", "convert IN -o OUT.bdtp [--report text|json]",
                                        "Import a text, Markdown or HTML file into a new "
                                        "publication and print the import report.",
                                        &runConvert});

}  // namespace
}  // namespace brisle::cli
