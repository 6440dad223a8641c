/*
 * Turns requests on the command scheme into host command calls and their results into HTTP-like
 * replies. A request passes the page check, then the preflight answer, then decoding into a
 * CommandCall; window operations are answered here and the rest goes to HostCommands. Async
 * commands run on the worker pool, but their reply is sent from the main thread like the others.
 * The registered callback and the queued work hold a plain pointer to the CommandScheme, so it
 * must outlive both.
 */
#include "lib/gtk/command_scheme.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "lib/gtk/asset_scheme.h"
#include "lib/gtk/main_thread.h"
#include "lib/gtk/scheme_response.h"

namespace brisle::host {

namespace {

using nlohmann::json;

// The page's origin differs from the command scheme's, so its fetch can read a reply only if these
// headers are on it. A new custom request header must be added to the allowed list, or the
// preflight fails.
const HeaderList& corsHeaders() {
  static const HeaderList HEADERS = {{"Access-Control-Allow-Origin", ASSET_ORIGIN},
                                     {"Access-Control-Allow-Methods", "POST, OPTIONS"},
                                     {"Access-Control-Allow-Headers", "Content-Type, x-path"},
                                     {"Access-Control-Expose-Headers", "Content-Type"},
                                     {"Cache-Control", "no-store"}};
  return HEADERS;
}

// The replace handler turns invalid UTF-8, such as a file name in another encoding, into U+FFFD;
// the default handler would throw.
std::vector<std::uint8_t> jsonBody(const ResultJson& value) {
  std::string text = value.dump(-1, ' ', false, ResultJson::error_handler_t::replace);
  return {text.begin(), text.end()};
}

// The content type tells the page how to decode the body, and the 400 status makes its promise
// reject.
void reply(WebKitURISchemeRequest* request, CommandReply answer) {
  switch (answer.kind) {
    case CommandReply::Kind::Json:
      finishRequest(request, 200, "application/json", jsonBody(answer.json), corsHeaders());
      break;
    case CommandReply::Kind::Bytes:
      finishRequest(request, 200, "application/octet-stream", std::move(answer.bytes),
                    corsHeaders());
      break;
    case CommandReply::Kind::Error:
      finishRequest(request, 400, "application/json", jsonBody(answer.error), corsHeaders());
      break;
  }
}

std::vector<std::uint8_t> readBody(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  std::uint8_t buffer[65536];
  for (;;) {
    // A read may return fewer bytes than the buffer holds, so the loop appends each chunk until
    // nothing more comes.
    gssize got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (got <= 0) break;
    body.insert(body.end(), buffer, buffer + got);
  }
  g_object_unref(stream);
  return body;
}

std::map<std::string, std::string> readHeaders(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> headers;
  SoupMessageHeaders* soupHeaders = webkit_uri_scheme_request_get_http_headers(request);
  if (!soupHeaders) return headers;
  // The callback has no captures so that it converts to a C function pointer; the map travels
  // through the data pointer.
  soup_message_headers_foreach(
      soupHeaders,
      [](const char* name, const char* value, gpointer data) {
        std::string key = name;
        // Header names are case-insensitive in HTTP. Lower-case keys let handle find
        // "content-type" however the sender spelled it.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        (*static_cast<std::map<std::string, std::string>*>(data))[key] = value;
      },
      &headers);
  return headers;
}

}  // namespace

void CommandScheme::registerWith(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, COMMAND_SCHEME, onRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, COMMAND_SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, COMMAND_SCHEME);
}

void CommandScheme::onRequest(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<CommandScheme*>(self)->handle(request);
}

void CommandScheme::handle(WebKitURISchemeRequest* request) {
  // Only the editor in the main window may call the host.
  if (webkit_uri_scheme_request_get_web_view(request) != window_.webView() ||
      !window_.showsOwnPage()) {
    finishRequest(request, 403, "application/json",
                  jsonBody("commands are accepted only from the editor"), corsHeaders());
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // The browser engine sends this preflight by itself before a cross-origin POST with a JSON body
  // or an x-path header. It carries no command, so it must be answered before decoding.
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    finishRequest(request, 204, "text/plain", {}, corsHeaders());
    return;
  }

  CommandCall call;
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Drops the leading slash: "/__window/title" becomes "__window/title", the form the name
  // comparisons expect.
  call.command = path && path[0] == '/' ? path + 1 : (path ? path : "");
  call.headers = readHeaders(request);
  std::vector<std::uint8_t> body = readBody(request);
  auto type = call.headers.find("content-type");
  // Compares only the start, so "application/json; charset=utf-8" counts as JSON too.
  bool jsonArguments = type != call.headers.end() && type->second.rfind("application/json", 0) == 0;
  if (jsonArguments) {
    // Parsing with exceptions off gives a discarded value for bad JSON, which is tested next. An
    // empty body stands for a call without arguments.
    call.args =
        body.empty() ? json::object() : json::parse(body.begin(), body.end(), nullptr, false);
    if (call.args.is_discarded()) {
      reply(request, CommandReply::failure("invalid args for command `" + call.command +
                                           "`: the body is not JSON"));
      return;
    }
  } else {
    call.args = nullptr;
    call.rawBody = std::move(body);
  }

  if (handleWindowCommand(call.command, call.args, request)) return;

  if (commandThread(call.command) != CommandThread::Async) {
    reply(request, commands_.run(call));
    return;
  }
  // The request must stay alive after this callback returns. The reference is dropped on the main
  // thread, once the reply is sent.
  g_object_ref(request);
  workers_.post([this, request, call = std::move(call)] {
    // Held by shared_ptr because std::function needs a copyable task, and the copies must share
    // one answer.
    auto answer = std::make_shared<CommandReply>(commands_.run(call));
    runOnMainThread([request, answer] {
      reply(request, std::move(*answer));
      g_object_unref(request);
    });
  });
}

// Returns false without replying when the name is not a window operation, so that handle goes on;
// true means the request has been answered.
bool CommandScheme::handleWindowCommand(const std::string& name, const json& args,
                                        WebKitURISchemeRequest* request) {
  if (name == "__window/title") {
    if (args.is_object() && args.contains("title") && args["title"].is_string()) {
      window_.setTitle(args["title"].get<std::string>());
    }
    reply(request, CommandReply::value(nullptr));
  } else if (name == "__window/destroy") {
    reply(request, CommandReply::value(nullptr));
    // Destroy from a fresh main-loop turn, after the answer has left.
    g_idle_add(
        [](gpointer window) -> gboolean {
          static_cast<MainWindow*>(window)->destroy();
          return G_SOURCE_REMOVE;
        },
        &window_);
  } else {
    return false;
  }
  return true;
}

}  // namespace brisle::host
