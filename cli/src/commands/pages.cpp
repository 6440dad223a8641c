// brisle-cli pages and booklet: the page structure of a publication edited
// from the command line through the same editor commands the window runs,
// so a script can check what the user would get. Page numbers count from
// 1; a question the window would ask before pages switch sides is
// answered "go ahead".

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "brisle/editor/editor.h"
#include "brisle/editor/page_list.h"
#include "brisle/editor/pages.h"
#include "brisle/model/booklet.h"
#include "brisle/model/container.h"
#include "brisle/model/json.h"
#include "brisle/model/section_ops.h"
#include "command_registry.h"
#include "file_io.h"
#include "publication_output.h"

namespace brisle::cli {
namespace {

using model::Value;

constexpr const char* PAGES_USAGE =
    "Usage: brisle-cli pages FILE.bdtp [--insert P[:N]] [--duplicate P] [--delete P[,P...]]\n"
    "         [--move FROM:TO] [--new-master NAME] [--master-left MASTER:MODE]\n"
    "         [--apply-master MASTER:P[,P...]] [--section P:START[:FORMAT[:PREFIX]]]\n"
    "         [--suppress-folio P] [--orientation portrait|landscape]\n"
    "         [--booklet SHEET[:saddle|side]] [-o OUT.bdtp]\n"
    "  Without -o, prints the pages as the pages panel lists them.\n";

constexpr const char* BOOKLET_USAGE =
    "Usage: brisle-cli booklet [--sheet ID] [--pages N] [--binding saddle|side]\n"
    "         [--edge left|right] [--creep PT] OUT.bdtp\n";

using Step = std::function<bool(editor::Editor&)>;

// Thrown by a step that cannot run and caught in runPages, which prints the message. It does not
// derive from std::exception, so main's handlers would not catch it: steps must run inside that
// try block.
struct Refusal {
  std::string message;
};

// Cuts at every separator and keeps empty parts, so the result has at least one element: "3:5"
// gives "3" and "5", "3:" gives "3" and "", and empty text gives one empty string.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A page number of the publication as it is when the step runs, from 0.
std::size_t pageIndex(const editor::Editor& editor, const std::string& text,
                      bool allowEnd = false) {
  long number = 0;
  std::size_t count = editor.doc()["pages"].size();
  // parsePageNumber lets nothing below 1 through, so the subtraction at the end cannot wrap. With
  // allowEnd, which only --insert sets, the number may be one past the last page: with 4 pages "5"
  // gives index 4, and otherwise it is refused.
  if (!parsePageNumber(text, number) ||
      static_cast<std::size_t>(number) > count + (allowEnd ? 1 : 0))
    throw Refusal{"no page \"" + text + "\" in a publication of " + std::to_string(count) +
                  " pages"};
  return static_cast<std::size_t>(number - 1);
}

// Turns "2,4" into 1 and 3, in the order given and with repeats kept. The numbers are all resolved
// before the caller changes anything, so they refer to one state of the publication. An empty
// part, as in "2,", is refused.
std::vector<std::size_t> pageIndexes(const editor::Editor& editor, const std::string& text) {
  std::vector<std::size_t> indexes;
  for (const std::string& part : split(text, ','))
    indexes.push_back(pageIndex(editor, part));
  return indexes;
}

// A master named by id or name; "none" is no master.
Value masterRef(const editor::Editor& editor, const std::string& text) {
  if (text == "none") return Value();
  // The first master in list order whose id or name equals the text wins, so of two masters with
  // the same name the later one must be given by id.
  for (const Value& master : editor.doc()["masters"].elements())
    if (master["id"].asString() == text || master["name"].asString() == text) return master["id"];
  throw Refusal{"no master \"" + text + "\""};
}

// Every colon separates and there is no way to escape one, so a section prefix that contains a
// colon makes one part too many and is refused.
std::vector<std::string> fields(const std::string& text, std::size_t least, std::size_t most,
                                const std::string& option) {
  std::vector<std::string> parts = split(text, ':');
  if (parts.size() < least || parts.size() > most)
    throw Refusal{option + " does not take \"" + text + "\""};
  return parts;
}

// Turns an option into a step to run later. The closure copies the value and parses it only when
// it runs, because pages and masters must be looked up in the publication as the earlier steps
// left it: after "--insert 1", page 2 is the second page of the longer publication. A malformed
// value therefore shows up as a Refusal during the run, not as a usage error.
Step stepFor(const std::string& option, const std::string& value) {
  if (option == "--insert") {
    return [value](editor::Editor& e) {
      std::vector<std::string> parts = fields(value, 1, 2, "--insert");
      std::optional<std::size_t> count;
      long n = 0;
      if (parts.size() == 2) {
        if (!parsePageNumber(parts[1], n) || n > model::BOOKLET_MAX_PAGES)
          throw Refusal{"--insert takes 1 to 400 pages"};
        count = static_cast<std::size_t>(n);
      }
      return editor::insertPagesAt(e, pageIndex(e, parts[0], true), count);
    };
  }
  if (option == "--duplicate")
    return [value](editor::Editor& e) { return editor::duplicatePageAt(e, pageIndex(e, value)); };
  if (option == "--delete") {
    return [value](editor::Editor& e) {
      std::vector<std::size_t> indexes = pageIndexes(e, value);
      return editor::deletePagesAt(e, indexes);
    };
  }
  if (option == "--move") {
    return [value](editor::Editor& e) {
      std::vector<std::string> parts = fields(value, 2, 2, "--move");
      return editor::movePageTo(e, pageIndex(e, parts[0]), pageIndex(e, parts[1]));
    };
  }
  if (option == "--new-master") {
    return [value](editor::Editor& e) {
      bool made = editor::newMaster(e, value);
      // Runs whether or not a master was made, so that the steps after this one do not start in
      // master editing.
      editor::leaveMasterEditing(e);
      return made;
    };
  }
  if (option == "--master-left") {
    return [value](editor::Editor& e) {
      std::vector<std::string> parts = fields(value, 2, 2, "--master-left");
      Value master = masterRef(e, parts[0]);
      return editor::setMasterLeftMode(e, master.asStringView(),
                                       model::masterLeftModeFromName(parts[1]));
    };
  }
  if (option == "--apply-master") {
    return [value](editor::Editor& e) {
      std::vector<std::string> parts = fields(value, 2, 2, "--apply-master");
      std::vector<std::size_t> indexes = pageIndexes(e, parts[1]);
      return editor::applyMasterTo(e, indexes, masterRef(e, parts[0]));
    };
  }
  if (option == "--section") {
    return [value](editor::Editor& e) {
      std::vector<std::string> parts = fields(value, 2, 4, "--section");
      std::size_t index = pageIndex(e, parts[0]);
      long start = 0;
      // "0" is let through by hand because parsePageNumber refuses anything below 1; start then
      // keeps its 0.
      if (parts[1] != "0" && !parsePageNumber(parts[1], start))
        throw Refusal{"Start number must be a whole number."};
      // The draft supplies what the option leaves out: "3:5" takes the draft for index 2 and sets
      // only numberStart, to 5, so format and prefix stay as drafted.
      Value section = model::sectionDraftForPage(e.doc(), index).with("numberStart", start);
      if (parts.size() > 2) section = section.with("format", parts[2]);
      if (parts.size() > 3) section = section.with("prefix", parts[3]);
      editor::SectionResult result = editor::saveSection(e, section);
      if (result.message) throw Refusal{*result.message};
      return result.changed;
    };
  }
  if (option == "--suppress-folio")
    return
        [value](editor::Editor& e) { return editor::toggleSuppressFolio(e, pageIndex(e, value)); };
  if (option == "--orientation") {
    return [value](editor::Editor& e) {
      if (value != "portrait" && value != "landscape")
        throw Refusal{"orientation must be \"portrait\" or \"landscape\""};
      return editor::setOrientationOf(e, value);
    };
  }
  if (option == "--booklet") {
    return [value](editor::Editor& e) {
      std::vector<std::string> parts = fields(value, 1, 2, "--booklet");
      // Starts from the defaults worked out for this publication, so a binding that is left out
      // keeps its default; the sheet is always replaced.
      model::BookletConversion options = editor::bookletConversionDefaults(e.doc());
      options.sheetPaperId = parts[0];
      if (parts.size() == 2) options.binding = parts[1];
      if (editor::convertToBookletNow(e, options) < 0)
        throw Refusal{"unknown sheet \"" + parts[0] + "\""};
      return true;
    };
  }
  // An empty function tests false, which is how runPages recognises an unknown option.
  return {};
}

void printPages(std::ostream& out, const Value& doc) {
  Value list = editor::pageList(doc);
  out << "Binding: " << list["binding"].asString() << " " << list["direction"].asString() << ", "
      << list["pageCount"].asNumber() << " pages\n";
  for (const Value& master : list["masters"].elements())
    out << "Master " << master["id"].asString() << " \"" << master["name"].asString() << "\""
        << (master["twoPage"].isTrue() ? " two-page" : "") << "\n";
  for (const Value& page : list["pages"].elements()) {
    out << "Page " << page["index"].asNumber() + 1 << " " << page["id"].asString() << " folio \""
        << page["folio"].asString() << "\""
        << (page["folioSuppressed"].isTrue() ? " suppressed" : "") << " master "
        << (page["masterId"].isNull() ? "none" : page["masterId"].asString());
    if (!page["side"].isNull()) out << " " << page["side"].asString();
    if (!page["sectionId"].isNull()) out << " section \"" << page["sectionName"].asString() << "\"";
    out << "\n";
  }
}

// Reads the whole command line into an ordered list of steps before it opens the publication, then
// runs them in the order given on one editor and saves once at the end.
int runPages(CommandContext& context) {
  const std::vector<std::string>& args = context.args;
  std::string input;
  std::string output;
  std::vector<Step> steps;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Any long option is taken to need a value, even an unknown one, and the next argument is
    // consumed whatever it looks like. A bare "--" is kept out and ends up as unexpected.
    if (arg == "-o" || arg == "--output" || (arg.starts_with("--") && arg.size() > 2)) {
      if (i + 1 >= args.size()) {
        context.err << "brisle-cli pages: " << arg << " needs a value\n" << PAGES_USAGE;
        return EXIT_USAGE;
      }
      const std::string& value = args[++i];
      if (arg == "-o" || arg == "--output") {
        output = value;
      } else if (Step step = stepFor(arg, value)) {
        steps.push_back(std::move(step));
      } else {
        context.err << "brisle-cli pages: unknown option \"" << arg << "\"\n" << PAGES_USAGE;
        return EXIT_USAGE;
      }
    } else if (input.empty() && !arg.starts_with("-")) {
      input = arg;
    } else {
      context.err << "brisle-cli pages: unexpected \"" << arg << "\"\n" << PAGES_USAGE;
      return EXIT_USAGE;
    }
  }
  // Steps and an output come together or not at all: neither means list the pages, while steps
  // without -o would lose the edits.
  if (input.empty() || (steps.empty() != output.empty())) {
    context.err << PAGES_USAGE;
    return EXIT_USAGE;
  }
  // Compared as files, not as text, so another spelling of the path or a link to the input is
  // caught too. An output that does not exist yet passes.
  if (!output.empty() && sameFile(input, output)) {
    context.err << "brisle-cli pages: the output would overwrite the input\n";
    return EXIT_USAGE;
  }
  editor::Editor editor{editor::Services{}};
  try {
    // Only a refused document is handled here; a file that cannot be read throws
    // std::runtime_error, which goes on to main.
    editor.open(readFileBytes(input), input);
  } catch (const model::DocumentError& error) {
    context.err << error.what() << "\n";
    return EXIT_FAILURE_STATUS;
  }
  if (steps.empty()) {
    printPages(context.out, editor.doc());
    return EXIT_OK;
  }
  try {
    // The bool from a step is dropped: a step that changes nothing is no error, and the output is
    // still written. A Refusal skips the write below, so nothing of the earlier steps reaches the
    // disk.
    for (const Step& step : steps)
      step(editor);
  } catch (const Refusal& refusal) {
    context.err << "brisle-cli pages: " << refusal.message << "\n";
    return EXIT_FAILURE_STATUS;
  }
  writeFileAtomically(output, editor.save());
  context.out << "Wrote " << output << " (" << editor.doc()["pages"].size() << " pages)\n";
  return EXIT_OK;
}

// Accepts the text only when stod uses all of it and the result is finite: "12pt" stops after 2 of
// 4 characters, and "inf" fails the second test. Empty text and numbers too large for a double
// make stod throw. The value may have been overwritten even when this returns false.
bool parseNumber(const std::string& text, double& value) {
  try {
    std::size_t used = 0;
    value = std::stod(text, &used);
    return used == text.size() && std::isfinite(value);
  } catch (const std::exception&) {
    return false;
  }
}

int runBooklet(CommandContext& context) {
  const std::vector<std::string>& args = context.args;
  model::BookletSettings settings;
  std::string output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool takesValue = arg == "--sheet" || arg == "--pages" || arg == "--binding" ||
                      arg == "--edge" || arg == "--creep";
    // Checked once for all options that take a value, so that the ++i in the branches below cannot
    // run past the end.
    if (takesValue && i + 1 >= args.size()) {
      context.err << "brisle-cli booklet: " << arg << " needs a value\n" << BOOKLET_USAGE;
      return EXIT_USAGE;
    }
    bool ok = true;
    if (arg == "--sheet") {
      settings.sheetPaperId = args[++i];
      ok = model::paperSize(settings.sheetPaperId).has_value();
    } else if (arg == "--pages") {
      ok = parseNumber(args[++i], settings.pages) && settings.pages >= 1 &&
           settings.pages <= model::BOOKLET_MAX_PAGES;
    } else if (arg == "--binding") {
      settings.binding = args[++i];
      ok = settings.binding == "saddle" || settings.binding == "side";
    } else if (arg == "--edge") {
      settings.edge = args[++i];
      ok = settings.edge == "left" || settings.edge == "right";
    } else if (arg == "--creep") {
      ok = parseNumber(args[++i], settings.creep) && settings.creep >= 0 &&
           settings.creep <= model::BOOKLET_MAX_CREEP;
    } else if (arg.starts_with("-") || !output.empty()) {
      ok = false;
    } else {
      output = arg;
    }
    if (!ok) {
      // A branch that takes a value has moved i on to it, so this names the bad value rather than
      // its option; for an unknown option or a second file name it is the argument itself.
      context.err << "brisle-cli booklet: cannot use \"" << args[i] << "\"\n" << BOOKLET_USAGE;
      return EXIT_USAGE;
    }
  }
  if (output.empty()) {
    context.err << BOOKLET_USAGE;
    return EXIT_USAGE;
  }
  std::optional<Value> doc = model::createBookletDocument(settings, model::DEFAULT_LOCALE);
  if (!doc) return EXIT_USAGE;
  writeFileAtomically(output, model::writeContainer(*doc, model::AssetStore()));
  context.out << "Wrote " << output << " (" << (*doc)["pages"].size() << " pages)\n";
  return EXIT_OK;
}

// Constructed during static initialization, so the command is registered before main looks it up.
const RegisterCommand REGISTER_PAGES({"pages",
                                      "pages FILE.bdtp [--insert P[:N]] [--duplicate P] "
                                      "[--delete P,...] [--move FROM:TO] ... [-o OUT.bdtp]",
                                      "List the pages, or insert, duplicate, delete and move "
                                      "pages, masters, sections and booklets as the editor does.",
                                      &runPages});

const RegisterCommand REGISTER_BOOKLET({"booklet",
                                        "booklet [--sheet ID] [--pages N] "
                                        "[--binding saddle|side] [--creep PT] OUT.bdtp",
                                        "Write a new booklet publication planned from a printer "
                                        "sheet.",
                                        &runBooklet});

}  // namespace
}  // namespace brisle::cli
