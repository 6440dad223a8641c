#pragma once

namespace brisle::host {

// The script injected into the editor's pages before any of their own runs.
// It defines `window.__BRISLE_HOST__`, the editor's way to the host:
//
//   invoke(command, args)          JSON arguments; resolves with the JSON
//                                  result, or a Uint8Array for raw results
//   invoke(command, bytes, {headers})
//                                  a raw byte body with request headers
//   listen(event, handler)         host events ("menu", "open-files"); the
//                                  handler gets {event, payload}; returns an
//                                  unsubscribe function
//   emit(event, payload)           delivers to this page's listeners
//   window.setTitle(title), window.close(), window.destroy(),
//   window.onCloseRequested(handler)
//                                  handler(event) may call
//                                  event.preventDefault() to keep the window
//
// Commands travel as POST requests to ipc://localhost/<command>; errors come
// back as a non-2xx status whose body is the message as a JSON string, and
// reject the promise with that string.
extern const char* const BRIDGE_SCRIPT;

}  // namespace brisle::host
