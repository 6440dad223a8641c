/*
 * Wraps a byte body in a WebKit response and finishes the request with it, handing the bytes over
 * without copying them.
 */
#include "lib/gtk/scheme_response.h"

#include <libsoup/soup.h>

namespace brisle::host {

void finishRequest(WebKitURISchemeRequest* request, int status, const std::string& contentType,
                   std::vector<std::uint8_t> body, const HeaderList& headers) {
  gsize size = body.size();
  // The vector moves to the heap because the stream may be read after this function returns; the
  // GBytes deletes it with the last reference. size is read first, as the move empties body.
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), size,
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, guint(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
  SoupMessageHeaders* soupHeaders = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(soupHeaders, "Content-Type", contentType.c_str());
  for (const auto& [name, value] : headers) {
    // Replacing means a repeated name keeps its last value, and a Content-Type in headers wins
    // over contentType.
    soup_message_headers_replace(soupHeaders, name.c_str(), value.c_str());
  }
  // Takes ownership of soupHeaders, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response, soupHeaders);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace brisle::host
