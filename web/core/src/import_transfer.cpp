/*
 * Turns a document import result into a JavaScript record and back. resultToTransfer writes the
 * publication, report and inline objects as JSON text and the assets as byte arrays;
 * resultFromTransfer reads the same keys, so a key renamed in one must be renamed in the other. A
 * missing text field or an asset of the wrong type throws, and the partly filled result is
 * discarded.
 */
#include "import_transfer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "brisle/import/report.h"
#include "brisle/model/json.h"

namespace brisle::web {

using emscripten::val;
using model::Value;

namespace {

import::ReportSeverity severityOf(std::string_view name){
    if (name == "dropped") return import::ReportSeverity::Dropped;
if (name == "approx") return import::ReportSeverity::Approx;
// Every other name ends here, so an unknown severity is kept as Info instead of failing the
// transfer.
return import::ReportSeverity::Info;
}  // namespace

std::string textOf(const val& value, const char* field) {
  // An absent field reads as undefined, which is not a string, so a record without "doc" throws
  // "missing doc".
  const val member = value[field];
  if (!member.isString()) throw std::runtime_error(std::string("missing ") + field);
  return member.as<std::string>();
}

bool isRecord(const val& value) {
  // JavaScript's typeof also gives "object" for null, hence the second test. Arrays pass too.
  return value.typeOf().as<std::string>() == "object" && !value.isNull();
}

}  // namespace brisle::web

std::vector<std::uint8_t> bytesOf(const val& array) {
  return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array);
}

val toUint8Array(std::span<const std::uint8_t> bytes) {
  // The view only aliases module memory and is detached if that memory grows, so slice copies it
  // at once.
  return val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<val>("slice");
}

val toFloat64Array(std::span<const double> numbers) {
  return val(emscripten::typed_memory_view(numbers.size(), numbers.data())).call<val>("slice");
}

val resultToTransfer(const import::DocumentImportResult& result) {
  val out = val::object();
  out.set("doc", model::toJson(result.doc));
  val assets = val::object();
  for (const std::string& id : result.assets.ids())
    if (model::SharedBytes bytes = result.assets.get(id)) assets.set(id, toUint8Array(*bytes));
  out.set("assets", assets);
  out.set("report", model::toJson(import::reportToValue(result.report)));
  out.set("inlineObjects", model::toJson(Value::array(std::vector<Value>(
                               result.inlineObjects.begin(), result.inlineObjects.end()))));
  return out;
}

import::DocumentImportResult resultFromTransfer(const val& transfer){
    if (!isRecord(transfer)) throw std::runtime_error("not a record");
import::DocumentImportResult result;
result.doc = model::parseJson(textOf(transfer, "doc"));
if (!result.doc.isObject()) throw std::runtime_error("not a publication");
const val assets = transfer["assets"];
// Without an assets record the result simply has no assets.
if (isRecord(assets)) {
  const val ids = val::global("Object").call<val>("keys", assets);
  const auto count = ids["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) {
    const std::string id = ids[i].as<std::string>();
    const val bytes = assets[id];
    // A plain array or a bare ArrayBuffer is refused here, before bytesOf converts it.
    if (!bytes.instanceof (val::global("Uint8Array"))) throw std::runtime_error("asset bytes");
    result.assets.set(id, bytesOf(bytes));
  }
}
result.report = reportFromValue(model::parseJson(textOf(transfer, "report")));
const Value inlineObjects = model::parseJson(textOf(transfer, "inlineObjects"));
for (const Value& object : inlineObjects.elements())
  result.inlineObjects.push_back(object);
return result;
}

import::ImportReport reportFromValue(const Value& record){import::ImportReport report;
report.source.fileName = record["source"]["fileName"].asString();
if (record["source"]["publisherVersion"].isString())
  report.source.publisherVersion = record["source"]["publisherVersion"].asString();
for (const Value& entry : record["entries"].elements()) {
  import::ReportEntry out;
  out.severity = severityOf(entry["severity"].asStringView());
  out.code = entry["code"].asString();
  out.message = entry["message"].asString();
  // Negative pages are skipped, since casting a negative double to an unsigned type is undefined:
  // 3, -1 leaves 3.
  for (const Value& page : entry["pages"].elements())
    if (page.asNumber(-1) >= 0) out.pages.push_back(static_cast<std::size_t>(page.asNumber()));
  // Clamped before the cast for the same reason: -2 becomes 0.
  out.count = static_cast<std::size_t>(std::max(0.0, entry["count"].asNumber()));
  report.entries.push_back(std::move(out));
}
return report;
}

}  // namespace brisle::web
