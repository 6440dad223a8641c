// Checks over the sources of the interface (the editor core, the web
// core's bindings and the shell): every key they look up is in the English
// catalogue, and no text a person reads is written into them directly
// instead of being looked up. The second check is a heuristic over string
// literals and JSX text; what it flags that is not interface text goes
// into the explicit lists below, each with its reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "brisle/editor/interface_texts.h"

namespace brisle::editor {
namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_ROOT = BRISLE_SOURCE_DIR;

// Where interface code lives.
const char* const SCANNED[] = {"app/src", "web/core/src", "web/shell/src", "canvas/src"};

// Not interface text by nature: the catalogue itself and the sample
// content of the template publications (text of a document, not of the
// interface). Command records carry their own labels and shortcuts, which
// the catalogue overrides per language with "cmd.<id>" keys; the files that
// register commands are named *_commands.cpp.
const char* const EXEMPT_FOLDERS[] = {"app/src/texts/", "app/src/templates/", "app/src/commands/"};
const char* const COMMAND_FILE_SUFFIX = "_commands.cpp";

// KeyboardEvent.key names the input code compares with.
const char* const KEY_NAMES[] = {"Escape", "Enter", "Tab", "Home",    "End",  "Backspace",
                                 "Delete", "Shift", "Alt", "Control", "Meta", "Process"};

// Files whose texts are still to be moved onto the catalogue. Each entry
// goes once its file looks its texts up.
const char* const NOT_YET_MIGRATED[] = {
    // The menu labels: the menu model's unit tests run without a core and
    // read the English labels; they move with the menu model.
    "web/shell/src/platform/menu_description.ts",
};

// Literals that look like text but are not shown as interface text.
struct Allowed {
  const char* file;
  const char* literal;
  const char* reason;
};
const Allowed ALLOWED[] = {
    {"web/shell/src/app/bootstrap.ts", "App not bootstrapped", "a programming error"},
    {"web/core/src/core_api.cpp", "No exporter ", "a programming error of the shell"},
    {"web/shell/src/platform/host_platform.ts", "{} — Edited", "the macOS title form"},
    {"web/shell/src/platform/host_platform.ts", "{}{} — Brisle DTP", "the product name in titles"},
    {"web/shell/src/platform/web_platform.ts", "{}{} — Brisle DTP", "the product name in titles"},
    {"web/shell/src/import/document_import.ts", "Error", "a JavaScript error name"},
    {"web/core/src/import_transfer.cpp", "Object", "a JavaScript constructor name"},
    {"web/shell/src/platform/menu_description.ts", "CmdOrCtrl", "accelerator syntax"},
    {"web/shell/src/platform/menu_description.ts", "Ctrl", "accelerator syntax"},
    {"web/shell/src/platform/menu_description.ts", "Alt", "accelerator syntax"},
    {"web/shell/src/platform/menu_description.ts", "Shift", "accelerator syntax"},
    {"web/shell/src/platform/menu_description.ts", "Plus", "accelerator syntax"},
    {"web/shell/src/platform/menu_description.ts", "Space", "accelerator syntax"},
    {"web/shell/src/platform/menu_description.ts", "Enter", "accelerator syntax"},
    {"web/shell/src/platform/web_platform.ts", "AbortError", "a DOMException name"},
    {"web/shell/src/app/shell_wiring.ts", "Files", "a DataTransfer type"},
    {"app/src/editing/text_selection.cpp", "Arab", "an ISO 15924 script code"},
    {"app/src/editing/text_selection.cpp", "Hebr", "an ISO 15924 script code"},
    {"app/src/editing/text_selection.cpp", "Syrc", "an ISO 15924 script code"},
    {"app/src/editing/text_selection.cpp", "Thaa", "an ISO 15924 script code"},
    {"app/src/editing/text_selection.cpp", "Nkoo", "an ISO 15924 script code"},
    {"canvas/src/tools/insert/creating.cpp", "Insert text box", "an undo label"},
    {"canvas/src/tools/insert/creating.cpp", "Insert picture frame", "an undo label"},
    {"canvas/src/tools/insert/creating.cpp", "Insert table", "an undo label"},
    {"canvas/src/tools/insert/creating.cpp", "Insert shape", "an undo label"},
    {"canvas/src/controller/standard_parts.cpp", "Nudge", "an undo label"},
    {"web/shell/src/canvas/text_input.ts", "Text editing",
     "the accessible name the hidden text input is found by"},
};

struct Literal {
  std::string text;
  std::size_t line;
  bool jsx;
};

struct Source {
  std::string path;  // relative to the repository, with "/"
  std::string text;
  bool typescript;
};

std::vector<Source> interfaceSources() {
  std::vector<Source> sources;
  for (const char* folder : SCANNED) {
    if (!fs::exists(SOURCE_ROOT / folder)) continue;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(SOURCE_ROOT / folder)) {
      const std::string extension = entry.path().extension().string();
      const bool ts = extension == ".ts" || extension == ".tsx";
      if (!entry.is_regular_file() || !(ts || extension == ".cpp" || extension == ".h")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      sources.push_back({fs::relative(entry.path(), SOURCE_ROOT).generic_string(), text.str(), ts});
    }
  }
  std::sort(sources.begin(), sources.end(),
            [](const Source& a, const Source& b) { return a.path < b.path; });
  return sources;
}

// Where a regular expression literal may start in TypeScript: after an
// operator or an opening bracket, not after a value.
bool regexMayStart(const std::string& text, std::size_t at) {
  while (at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1])))
    --at;
  if (at == 0) return true;
  return std::string_view("(,=:[!&|?{};").find(text[at - 1]) != std::string_view::npos;
}

// String literals (and, in TSX, text between tags) with their lines;
// comments, #include lines and regular expressions are skipped.
std::vector<Literal> literalsOf(const Source& source) {
  std::vector<Literal> found;
  const std::string& s = source.text;
  std::size_t line = 1;
  std::size_t i = 0;
  auto advance = [&](std::size_t to) {
    for (; i < to && i < s.size(); ++i)
      line += s[i] == '\n';
  };
  while (i < s.size()) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == '/' && next == '/') {
      advance(s.find('\n', i));
    } else if (c == '/' && next == '*') {
      std::size_t end = s.find("*/", i + 2);
      advance(end == std::string::npos ? s.size() : end + 2);
    } else if (!source.typescript && c == '#' && s.compare(i, 8, "#include") == 0) {
      advance(s.find('\n', i));
    } else if (c == '"' || c == '`' || (c == '\'' && source.typescript)) {
      std::string text;
      std::size_t start = line;
      std::size_t j = i + 1;
      int depth = 0;
      for (; j < s.size() && (s[j] != c || depth > 0); ++j) {
        if (s[j] == '\\') {
          ++j;
          continue;
        }
        if (c == '`' && s[j] == '$' && j + 1 < s.size() && s[j + 1] == '{') ++depth;
        if (depth > 0 && s[j] == '}') {
          --depth;
          text += "{}";
          continue;
        }
        if (depth == 0) text += s[j];
      }
      found.push_back({text, start, false});
      advance(j + 1);
    } else if (!source.typescript && c == '\'') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '\'')
        j += s[j] == '\\' ? 2 : 1;
      advance(j + 1);
    } else if (source.typescript && c == '/' && regexMayStart(s, i)) {
      std::size_t j = i + 1;
      bool inClass = false;
      while (j < s.size() && s[j] != '\n' && (s[j] != '/' || inClass)) {
        if (s[j] == '\\')
          ++j;
        else if (s[j] == '[')
          inClass = true;
        else if (s[j] == ']')
          inClass = false;
        ++j;
      }
      advance(j + 1);
    } else if (source.typescript && c == '>' && i > 0 && s[i - 1] != '=') {
      // JSX text runs from a tag's end to the next tag or expression.
      std::size_t j = i + 1;
      while (j < s.size() && std::string_view("<>{}();=&|").find(s[j]) == std::string_view::npos)
        ++j;
      if (j < s.size() && s[j] == '<' && j + 1 < s.size() &&
          (s[j + 1] == '/' || std::isalpha(static_cast<unsigned char>(s[j + 1]))))
        found.push_back({s.substr(i + 1, j - i - 1), line, true});
      advance(i + 1);
    } else {
      advance(i + 1);
    }
  }
  return found;
}

bool hasLetterRun(std::string_view text) {
  int run = 0;
  for (char c : text) {
    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 2) return true;
  }
  return false;
}

// Words a person reads: a capitalised phrase or word, or any phrase in
// JSX text.
bool looksLikeInterfaceText(const Literal& literal) {
  std::string text = literal.text;
  text.erase(0, text.find_first_not_of(" \n\t"));
  text.erase(text.find_last_not_of(" \n\t") + 1);
  if (!hasLetterRun(text)) return false;
  if (literal.jsx) return true;
  static const std::regex capitalised(R"(^[^A-Za-z]*[A-Z]([a-z]+|\s).*)");
  if (!std::regex_match(text, capitalised)) return false;
  // Code-like shapes: identifiers, paths, MIME types and CSS.
  static const std::regex codeLike(R"(^[A-Za-z0-9_.:/#-]*[A-Z][a-z0-9]+[A-Z][A-Za-z0-9_.:/-]*$)");
  return !std::regex_match(text, codeLike);
}

bool exempt(const Source& source, const Literal& literal) {
  for (const char* folder : EXEMPT_FOLDERS)
    if (source.path.starts_with(folder)) return true;
  if (source.path.ends_with(COMMAND_FILE_SUFFIX)) return true;
  for (const char* key : KEY_NAMES)
    if (literal.text == key) return true;
  for (const char* file : NOT_YET_MIGRATED)
    if (source.path == file) return true;
  for (const Allowed& allowed : ALLOWED)
    if (source.path == allowed.file && literal.text == allowed.literal) return true;
  std::size_t start = 0;
  for (std::size_t n = 1; n < literal.line; ++n)
    start = source.text.find('\n', start) + 1;
  const std::string line = source.text.substr(start, source.text.find('\n', start) - start);
  // Log lines are for developers; command labels are the command
  // catalogue's own texts, and undo labels the transactions' own.
  static const std::regex notInterface(
      R"((console\.|std::cerr|logic_error|"\[brisle\]|\blabel(:|\s*=)\s*["`]|\b(apply|commitPreview)\(\s*"|_LABEL\s*=\s*"))");
  return std::regex_search(line, notInterface);
}

TEST(SourceTexts, EveryLookedUpKeyIsInTheEnglishCatalogue) {
  static const std::regex lookup(R"(\bt\(\s*["`]([A-Za-z][\w.]*)["`])");
  // Keys handed around as data before they are looked up.
  static const std::regex keyLiteral(
      R"(["`]((?:menu|tab|group|ui|panel|prop|status|dlg|backstage|palette|toast|busy|filter|report|placeholder|template)\.[A-Za-z][\w.]*)["`])");
  std::set<std::string> missing;
  std::size_t keys = 0;
  for (const Source& source : interfaceSources()) {
    for (const std::regex* pattern : {&lookup, &keyLiteral}) {
      for (std::sregex_iterator match(source.text.begin(), source.text.end(), *pattern), end;
           match != end; ++match) {
        ++keys;
        if (!hasInterfaceText((*match)[1].str()))
          missing.insert(source.path + ": " + (*match)[1].str());
      }
    }
  }
  EXPECT_GT(keys, 50u);
  for (const std::string& entry : missing)
    ADD_FAILURE() << "not in the English catalogue: " << entry;
}

TEST(SourceTexts, NoInterfaceTextIsWrittenIntoTheSources) {
  std::vector<std::string> strays;
  for (const Source& source : interfaceSources())
    for (const Literal& literal : literalsOf(source))
      if (looksLikeInterfaceText(literal) && !exempt(source, literal))
        strays.push_back(source.path + ":" + std::to_string(literal.line) + ": \"" + literal.text +
                         "\"");
  for (const std::string& stray : strays)
    ADD_FAILURE() << "interface text outside the catalogue: " << stray;
}

// The scanner itself, on small pieces of each language.
TEST(SourceTexts, TheScannerFindsTextAndSkipsCode) {
  const Source ts = {"x.tsx",
                     "// Not \"this\"\nconst a = \"Open the file\";\nconst r = /\"x\"/g;\n"
                     "const b = `Page ${n} of ${m}`;\nconst c = x > 1 && y < 2;\n"
                     "<p>Save changes?</p>\n<b>{t(\"ui.ok\")}</b>\n",
                     true};
  std::vector<std::string> texts;
  for (const Literal& literal : literalsOf(ts))
    if (looksLikeInterfaceText(literal)) texts.push_back(literal.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Open the file", "Page {} of {}", "Save changes?"}));

  const Source cpp = {"x.cpp",
                      "#include \"Some Header.h\"\n/* \"Nope\" */ f(\"Saved “\", 'a', "
                      "\"fontFamily\", \"Noto Sans\");\n",
                      false};
  texts.clear();
  for (const Literal& literal : literalsOf(cpp))
    if (looksLikeInterfaceText(literal)) texts.push_back(literal.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Saved “", "Noto Sans"}));
}

}  // namespace
}  // namespace brisle::editor
