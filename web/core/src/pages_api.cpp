// The page commands as the shell reaches them: inserting, deleting,
// duplicating and moving pages, masters and master editing, sections, page
// setup and booklets, and the page list the pages panel shows (also in the
// state record as `pageList`). Records cross as JSON text; refusals come
// back as {"error": message}.
//
// Questions before pages switch sides cross in two steps: called with the
// answer "", an operation that would ask answers {"changed": false,
// "question": {...}} without changing anything; the shell shows the
// question and calls again with "accept", "extra" or "cancel".

#include <emscripten/bind.h>

#include <cmath>
#include <string>
#include <vector>

#include "brisle/editor/editor.h"
#include "brisle/editor/interface_texts.h"
#include "brisle/editor/page_list.h"
#include "brisle/editor/pages.h"
#include "brisle/model/booklet.h"
#include "brisle/model/json.h"
#include "brisle/model/section_ops.h"
#include "core_context.h"

namespace brisle::web {

namespace {

using model::Value;

// Function-local static, built on first use, so it is ready even while other globals are still
// being initialised. It belongs to the module and not to a publication: opening another document
// keeps the setting. It returns a reference, so a write through it reaches the later page
// operations and page lists.
editor::PageSettings& pageSettings() {
  static editor::PageSettings settings;
  return settings;
}

// `extra` is optional in the question. Without it the key is still sent, with an empty Value, so
// the record keeps the same six keys.
Value questionValue(const editor::SideFlipQuestion& question) {
  return Value::object({{"title", question.title},
                        {"text", question.text},
                        {"detail", question.detail},
                        {"accept", question.accept},
                        {"extra", question.extra ? Value(*question.extra) : Value()},
                        {"cancel", question.cancel}});
}

// Runs `action` on the window's editor and answers {"changed", "question"}
// or {"error"}.
template <typename Action>
std::string withEditor(Action action) {
  // The editor is looked up on each call instead of being kept, so an action works on whichever
  // editor the context holds at that moment.
  editor::Editor* editor = coreContext().editor;
  if (!editor) return R"({"error":"No publication is open."})";
  try {
    // Parsing done inside the action is covered by the try as well, so code that reads the shell's
    // JSON belongs in the lambda. Changes an action made before throwing are not rolled back here.
    return model::toJson(action(*editor));
  } catch (const std::exception& error) {
    return model::toJson(Value::object({{"error", error.what()}}));
  }
}

// The confirmation for an answer given in advance: "" asks (and cancels,
// remembering the question), anything else answers.
struct TwoStepConfirm {
  // Applies to each question raised during the call, not just the first one.
  std::string answer;
  // Stays an empty Value when the operation asked nothing or the answer was given in advance.
  Value question;
  // The callback captures `this` and writes `question`, so this object must outlive the operation
  // it is passed to. Callers keep it as a local of the action. In `asked.result(operation(...))`
  // the operation runs as the argument, before the body of result() reads `question`; storing the
  // result first and the question later would work too, the reverse order would lose the question.
  editor::Confirm confirm() {
    return [this](const editor::SideFlipQuestion& asked) {
      if (!answer.empty()) return editor::confirmAnswerFromName(answer);
      question = questionValue(asked);
      return editor::ConfirmAnswer::Cancel;
    };
  }
  Value result(bool changed) const {
    return Value::object({{"changed", changed}, {"question", question}});
  }
};

// Result for operations that take no answer: there is no `question` key, in contrast to
// TwoStepConfirm::result().
Value changed(bool value) {
  return Value::object({{"changed", value}});
}

// Entries that are not numbers or are negative are dropped without an error, fractions are cut
// off, and order and duplicates are kept: [2, -1, "3", 1.7, 2] gives 2, 1, 2.
std::vector<std::size_t> indexList(const std::string& json) {
  std::vector<std::size_t> indexes;
  // A named local keeps the parsed array alive while the loop walks its elements.
  const Value list = model::parseJson(json);
  for (const Value& index : list.elements())
    if (index.isNumber() && index.asNumber() >= 0) indexes.push_back(std::size_t(index.asNumber()));
  return indexes;
}

// Numbers from JavaScript arrive as doubles. Fractions are cut off, so 3.9 gives 3; negative
// values, NaN and infinities give 0, because converting those to an unsigned integer is undefined.
// There is no upper bound here, so a caller that needs one has to compare with the page count
// itself.
std::size_t index(double value) {
  return value > 0 && std::isfinite(value) ? static_cast<std::size_t>(value) : 0;
}

// Starts from the defaults for this document and lets an option replace its field when it has the
// expected type: {"binding": 3, "scaleItems": true} changes scaleItems alone. The preview and the
// conversion both come through here, so equal options on an unchanged document mean the same thing
// to both.
model::BookletConversion conversionOf(const Value& doc, const Value& options) {
  model::BookletConversion conversion = editor::bookletConversionDefaults(doc);
  if (options["sheetPaperId"].isString())
    conversion.sheetPaperId = options["sheetPaperId"].asString();
  if (options["binding"].isString()) conversion.binding = options["binding"].asString();
  if (options["edge"].isString()) conversion.edge = options["edge"].asString();
  if (options["scaleItems"].isBool()) conversion.scaleItems = options["scaleItems"].asBool();
  return conversion;
}

Value sizeValue(const model::Size& size) {
  return Value::object({{"width", size.width}, {"height", size.height}});
}

// --- Pages ----------------------------------------------------------------

std::string pageList() {
  return withEditor([](editor::Editor& e) { return editor::pageList(e.doc(), pageSettings()); });
}

// Needs no open publication. It stores the flag without adding or removing pages; the shell is
// notified because the page list is computed with these settings.
void setKeepMultipleOf4(bool keep) {
  pageSettings().keepMultipleOf4 = keep;
  notifyShell();
}

std::string insertPages(double at, double count, const std::string& answer) {
  return withEditor([&](editor::Editor& e) {
    TwoStepConfirm asked{answer, Value()};
    std::optional<std::size_t> n;
    // A count below 1, or NaN, leaves `n` empty and the number of pages to insertPagesAt.
    // Otherwise the count is cut to a whole number and capped: 2.7 gives 2.
    if (count >= 1) n = std::min<std::size_t>(index(count), model::BOOKLET_MAX_PAGES);
    return asked.result(editor::insertPagesAt(e, index(at), n, asked.confirm(), pageSettings()));
  });
}

// After the active spread, as "Insert Page" does it.
std::string insertPagesAfterActive(double count, const std::string& answer) {
  editor::Editor* e = coreContext().editor;
  // The position is worked out anew on each call, so the active page has to stay the same between
  // the asking call and the answering one. Without an editor the 0 is not used, since
  // insertPages() then answers with the error.
  double at =
      e ? double(editor::insertPosition(e->doc(), index(e->view()["activePage"].asNumber()))) : 0;
  return insertPages(at, count, answer);
}

std::string deletePages(const std::string& indexesJson, const std::string& answer) {
  return withEditor([&](editor::Editor& e) {
    // Nothing is remembered between the two steps: the answering call must carry the same indexes
    // as the one that asked.
    TwoStepConfirm asked{answer, Value()};
    std::vector<std::size_t> indexes = indexList(indexesJson);
    return asked.result(editor::deletePagesAt(e, indexes, asked.confirm(), pageSettings()));
  });
}

// The active page's spread (or page), as "Delete Page" does it.
std::string deleteActivePages(const std::string& answer) {
  editor::Editor* e = coreContext().editor;
  // The empty list just gets the call to withEditor(), which reports that no publication is open.
  if (!e) return deletePages("[]", answer);
  std::vector<std::size_t> doomed =
      editor::pagesToDelete(e->doc(), index(e->view()["activePage"].asNumber()));
  // The indexes go back to JSON so that deletePages() does the rest, with the same questions and
  // refusals as a deletion by index.
  return deletePages(model::toJson(Value::array(std::vector<Value>(doomed.begin(), doomed.end()))),
                     answer);
}

std::string duplicatePage(double at, const std::string& answer) {
  return withEditor([&](editor::Editor& e) {
    TwoStepConfirm asked{answer, Value()};
    return asked.result(editor::duplicatePageAt(e, index(at), asked.confirm(), pageSettings()));
  });
}

// Takes no answer and passes no confirmation, so a move completes in one call.
std::string movePage(double from, double to) {
  return withEditor(
      [&](editor::Editor& e) { return changed(editor::movePageTo(e, index(from), index(to))); });
}

std::string applyMaster(const std::string& indexesJson, const std::string& masterIdJson) {
  return withEditor([&](editor::Editor& e) {
    std::vector<std::size_t> indexes = indexList(indexesJson);
    // The master id is JSON text here, so a string id needs its quotes and null can be passed too.
    // The master commands below take the id as plain text.
    return changed(editor::applyMasterTo(e, indexes, model::parseJson(masterIdJson)));
  });
}

std::string toggleSuppressFolio(double at) {
  return withEditor(
      [&](editor::Editor& e) { return changed(editor::toggleSuppressFolio(e, index(at))); });
}

// --- Masters --------------------------------------------------------------

std::string newMaster(const std::string& name) {
  return withEditor([&](editor::Editor& e) {
    // An empty name counts as no name, which leaves the naming to editor::newMaster.
    return changed(editor::newMaster(e, name.empty() ? std::nullopt : std::optional(name)));
  });
}

std::string deleteMaster(const std::string& id) {
  return withEditor([&](editor::Editor& e) { return changed(editor::deleteMasterById(e, id)); });
}

std::string renameMaster(const std::string& id, const std::string& name) {
  return withEditor(
      [&](editor::Editor& e) { return changed(editor::renameMasterById(e, id, name)); });
}

std::string setMasterLeft(const std::string& id, const std::string& mode) {
  return withEditor([&](editor::Editor& e) {
    return changed(editor::setMasterLeftMode(e, id, model::masterLeftModeFromName(mode)));
  });
}

// Answers a plain bool and does not go through withEditor(): a missing editor gives false, and an
// exception would not be turned into an {"error"} record.
bool editMaster(const std::string& id) {
  editor::Editor* e = coreContext().editor;
  return e && editor::editMaster(*e, id);
}

void leaveMasterEditing() {
  if (editor::Editor* e = coreContext().editor) editor::leaveMasterEditing(*e);
}

// --- Page setup -----------------------------------------------------------

std::string setOrientation(const std::string& orientation) {
  return withEditor(
      [&](editor::Editor& e) { return changed(editor::setOrientationOf(e, orientation)); });
}

// The shell should send the complete record. Paper, size, margins and columns are copied without a
// type check, while orientation, bleed, binding and edge keep the defaults of PageSetupChoice when
// they are missing.
std::string applyPageSetup(const std::string& choiceJson) {
  return withEditor([&](editor::Editor& e) {
    Value choice = model::parseJson(choiceJson);
    editor::PageSetupChoice setup;
    setup.paperId = choice["paperId"].asString();
    if (choice["orientation"].isString()) setup.orientation = choice["orientation"].asString();
    setup.width = choice["width"].asNumber();
    setup.height = choice["height"].asNumber();
    setup.margins = choice["margins"];
    setup.columns = choice["columns"];
    if (choice["bleed"].isNumber()) setup.bleed = choice["bleed"].asNumber();
    // Set from the record in either case: leaving the key out means false, not "as the document
    // has it". The same goes for scaleContent.
    setup.facingPages = choice["facingPages"].isTrue();
    if (choice["binding"].isString()) setup.binding = choice["binding"].asString();
    if (choice["edge"].isString()) setup.edge = choice["edge"].asString();
    setup.scaleContent = choice["scaleContent"].isTrue();
    return changed(editor::applyPageSetup(e, setup));
  });
}

// Works without an open publication and answers a bare array of strings.
std::string bindingNotes(const std::string& binding) {
  std::vector<std::string> notes = editor::bindingNotes(binding);
  return model::toJson(Value::array(std::vector<Value>(notes.begin(), notes.end())));
}

// --- Sections -------------------------------------------------------------

std::string sectionDraft(double pageIndex) {
  return withEditor([&](editor::Editor& e) {
    std::size_t at = index(pageIndex);
    // index() sets no upper bound, so the page is checked before a draft is made: with 5 pages, 4
    // passes and 5 is refused. The exception becomes the {"error"} answer in withEditor().
    if (at >= e.doc()["pages"].size()) throw std::out_of_range(editor::t("toast.noSuchPage"));
    Value section = model::sectionDraftForPage(e.doc(), at);
    // `isNew` tells whether the document lacks a section with the draft's id, so the shell can
    // tell creating from editing.
    return Value::object({{"section", section},
                          {"preview", model::sectionPreview(section)},
                          {"isNew", !model::hasSection(e.doc(), section["id"])}});
  });
}

std::string sectionCheck(const std::string& sectionJson) {
  return withEditor([&](editor::Editor& e) {
    Value section = model::parseJson(sectionJson);
    // A section that fails validation is a normal answer with `message` set, not an {"error"}. The
    // preview is built either way.
    std::optional<std::string> message = model::validateSection(section, e.doc());
    return Value::object({{"message", message ? Value(*message) : Value()},
                          {"preview", model::sectionPreview(section)}});
  });
}

std::string saveSection(const std::string& sectionJson) {
  return withEditor([&](editor::Editor& e) {
    // A refusal arrives in `message`, while exceptions arrive in `error`, so the shell has to look
    // at both.
    editor::SectionResult result = editor::saveSection(e, model::parseJson(sectionJson));
    return Value::object({{"changed", result.changed},
                          {"message", result.message ? Value(*result.message) : Value()}});
  });
}

std::string removeSection(const std::string& id) {
  return withEditor([&](editor::Editor& e) { return changed(editor::removeSectionById(e, id)); });
}

// --- Booklets -------------------------------------------------------------

std::string bookletSheets() {
  std::vector<Value> sheets;
  for (const model::PaperSize& size : model::bookletSheetChoices())
    sheets.push_back(Value::object({{"id", size.id}, {"name", size.name}, {"group", size.group}}));
  return model::toJson(Value::array(std::move(sheets)));
}

std::string planBooklet(const std::string& sheetPaperId, const std::string& binding, double pages) {
  std::optional<model::BookletPlan> plan = model::planBooklet(sheetPaperId, binding, pages);
  // The JSON text null, not an empty string, so the shell can parse the answer in either case.
  if (!plan) return "null";
  return model::toJson(
      Value::object({{"page", sizeValue(plan->page)},
                     {"pagePaperId", plan->pagePaperId ? Value(*plan->pagePaperId) : Value()},
                     {"sheet", sizeValue(plan->sheet)},
                     {"pageCount", plan->pageCount},
                     {"rounded", plan->rounded},
                     {"sheets", plan->sheets}}));
}

// Opens a new booklet publication in the window.
std::string createBooklet(const std::string& settingsJson, const std::string& locale) {
  return withEditor([&](editor::Editor& e) {
    Value options = model::parseJson(settingsJson);
    model::BookletSettings settings;
    settings.sheetPaperId = options["sheetPaperId"].asString();
    if (options["binding"].isString()) settings.binding = options["binding"].asString();
    if (options["edge"].isString()) settings.edge = options["edge"].asString();
    // A missing page count falls back to the default already held by `settings`, so the order of
    // reading and writing this field matters.
    settings.pages = options["pages"].asNumber(settings.pages);
    settings.creep = options["creep"].asNumber(0);
    // A reference into `options`, which therefore has to live until the loop is done.
    const Value& margins = options["margins"];
    // Pairs each key with a pointer into settings.margins, so writing through `slot` fills the
    // settings. A margin that is missing or not a number keeps its default: {"top": 36} changes
    // the top margin alone.
    for (auto [key, slot] :
         {std::pair{"top", &settings.margins.top}, std::pair{"bottom", &settings.margins.bottom},
          std::pair{"inside", &settings.margins.inside},
          std::pair{"outside", &settings.margins.outside}})
      if (margins[key].isNumber()) *slot = margins[key].asNumber();
    // Stays empty when no units are given, which leaves the choice to createBookletDocument.
    std::optional<std::string> units;
    if (options["units"].isString()) units = options["units"].asString();
    std::optional<Value> doc = model::createBookletDocument(settings, locale, units);
    // Checked before replaceDocument, so an unknown sheet leaves the current publication in the
    // window.
    if (!doc) throw std::invalid_argument(editor::t("toast.unknownSheet"));
    e.replaceDocument(*doc, model::AssetStore(), std::nullopt);
    return changed(true);
  });
}

std::string bookletConversion(const std::string& optionsJson) {
  return withEditor([&](editor::Editor& e) {
    // The options are sent back as they will be used, with defaults filled in, so "{}" is a way to
    // ask for the defaults together with their preview.
    model::BookletConversion conversion = conversionOf(e.doc(), model::parseJson(optionsJson));
    return Value::object({{"sheetPaperId", conversion.sheetPaperId},
                          {"binding", conversion.binding},
                          {"edge", conversion.edge},
                          {"scaleItems", conversion.scaleItems},
                          {"preview", editor::bookletConversionPreview(e.doc(), conversion)}});
  });
}

std::string convertToBooklet(const std::string& optionsJson) {
  return withEditor([&](editor::Editor& e) {
    model::BookletConversion conversion = conversionOf(e.doc(), model::parseJson(optionsJson));
    long long added = editor::convertToBookletNow(e, conversion);
    // A negative count is the refusal. Zero is a success: the document was converted and needed no
    // extra pages.
    if (added < 0) throw std::invalid_argument(editor::t("toast.unknownSheet"));
    return Value::object({{"changed", true}, {"pagesAdded", added}});
  });
}

// The initialiser exists for its side effect: it registers the section while the module's globals
// are being set up, before the shell can call a binding. The bool merely gives the lambda
// something to initialise.
const bool PAGE_LIST_SECTION = [] {
  // Settings and document are read each time the section is evaluated, so a changed
  // keepMultipleOf4 shows in the next record.
  addStateSection("pageList", [](const editor::Editor& e) {
    return editor::pageList(e.doc(), pageSettings());
  });
  return true;
}();

}  // namespace

// The quoted names are what the shell calls, so changing one breaks its callers, while the C++
// functions can be renamed freely. Several names differ from their function, such as pagesInsert
// for insertPages.
EMSCRIPTEN_BINDINGS(brisle_pages) {
  emscripten::function("pageList", &pageList);
  emscripten::function("pagesSetKeepMultipleOf4", &setKeepMultipleOf4);
  emscripten::function("pagesInsert", &insertPages);
  emscripten::function("pagesInsertAfterActive", &insertPagesAfterActive);
  emscripten::function("pagesDelete", &deletePages);
  emscripten::function("pagesDeleteActive", &deleteActivePages);
  emscripten::function("pagesDuplicate", &duplicatePage);
  emscripten::function("pagesMove", &movePage);
  emscripten::function("pagesApplyMaster", &applyMaster);
  emscripten::function("pagesToggleSuppressFolio", &toggleSuppressFolio);
  emscripten::function("mastersNew", &newMaster);
  emscripten::function("mastersDelete", &deleteMaster);
  emscripten::function("mastersRename", &renameMaster);
  emscripten::function("mastersSetLeft", &setMasterLeft);
  emscripten::function("mastersEdit", &editMaster);
  emscripten::function("mastersLeave", &leaveMasterEditing);
  emscripten::function("pageSetOrientation", &setOrientation);
  emscripten::function("pageSetupApply", &applyPageSetup);
  emscripten::function("pageBindingNotes", &bindingNotes);
  emscripten::function("sectionDraft", &sectionDraft);
  emscripten::function("sectionCheck", &sectionCheck);
  emscripten::function("sectionSave", &saveSection);
  emscripten::function("sectionRemove", &removeSection);
  emscripten::function("bookletSheets", &bookletSheets);
  emscripten::function("bookletPlan", &planBooklet);
  emscripten::function("bookletCreate", &createBooklet);
  emscripten::function("bookletConversion", &bookletConversion);
  emscripten::function("bookletConvert", &convertToBooklet);
}

}  // namespace brisle::web
