/*
 * Carries the page half of the host bridge as one JavaScript text. Calls from the page go out
 * through request, which turns a fetch on the command scheme into a resolved value or a rejection.
 * Events come the other way: the host evaluates __dispatch, which runs the listeners registered
 * under that event name. A close request runs the close handlers one after another and then asks
 * the host to destroy the window, unless one of them prevented it.
 */
#include "lib/gtk/bridge_script.h"

namespace brisle::host {

// The raw string ends at the first )js" so the script must not contain that sequence. dispatch and
// closeRequested loop over copies, so a handler may unsubscribe while they run, and one that
// throws is logged without stopping the rest. __closeRequested returns true without awaiting the
// handlers: the host reads that as the sign of a live page, while a handler may still be waiting
// for the user.
const char* const BRIDGE_SCRIPT = R"js(
(() => {
  "use strict";
  if (window.__BRISLE_HOST__) return;
  const COMMAND_BASE = "ipc://localhost/";
  const listeners = new Map();
  const closeHandlers = new Set();

  async function request(path, body, headers) {
    let response;
    try {
      response = await fetch(COMMAND_BASE + path, { method: "POST", body, headers });
    } catch (error) {
      throw "the host did not answer " + path + ": " + error;
    }
    const type = response.headers.get("Content-Type") || "";
    if (!response.ok) {
      throw type.startsWith("application/json") ? await response.json() : await response.text();
    }
    if (type.startsWith("application/octet-stream")) {
      return new Uint8Array(await response.arrayBuffer());
    }
    return response.json();
  }

  function invoke(command, args, options) {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const headers = Object.assign({}, (options && options.headers) || {});
      headers["Content-Type"] = "application/octet-stream";
      return request(command, args, headers);
    }
    return request(command, JSON.stringify(args === undefined ? {} : args),
                   { "Content-Type": "application/json" });
  }

  function listen(event, handler) {
    if (!listeners.has(event)) listeners.set(event, new Set());
    const entry = (message) => handler(message);
    listeners.get(event).add(entry);
    return () => listeners.get(event).delete(entry);
  }

  function dispatch(event, payload) {
    for (const handler of Array.from(listeners.get(event) || [])) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error("[brisle] listener for " + event + " failed", error);
      }
    }
  }

  const destroy = () => request("__window/destroy", "{}", { "Content-Type": "application/json" });

  async function closeRequested() {
    let prevented = false;
    const event = { preventDefault() { prevented = true; } };
    for (const handler of Array.from(closeHandlers)) {
      try {
        await handler(event);
      } catch (error) {
        console.error("[brisle] close handler failed", error);
      }
    }
    if (!prevented) await destroy();
  }

  const hostWindow = Object.freeze({
    setTitle: (title) => request("__window/title", JSON.stringify({ title: String(title) }),
                                 { "Content-Type": "application/json" }),
    close: () => closeRequested(),
    destroy,
    onCloseRequested(handler) {
      closeHandlers.add(handler);
      return () => closeHandlers.delete(handler);
    },
  });

  Object.defineProperty(window, "__BRISLE_HOST__", {
    value: Object.freeze({
      invoke, listen, emit: dispatch, window: hostWindow,
      __dispatch: dispatch,
      __closeRequested: () => { closeRequested(); return true; },
    }),
    writable: false,
    configurable: false,
  });
})();
)js";

}  // namespace brisle::host
