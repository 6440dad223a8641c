// Entry of the editor page: renders the shell and starts the editor.

import { render } from "preact";
import type { CoreFactory } from "./core/core_api.js";
import { ShellStore } from "./app/app_record.js";
import { app, bootstrap } from "./app/bootstrap.js";
import { Shell } from "./ui/shell.js";

const store = new ShellStore();
const root = document.getElementById("app");
if (root) {
  render(<Shell store={store} execute={(id) => void app().editor.execute(id)} />, root);
}

// The core module sits beside this script; its loader finds the .wasm there.
const coreUrl = new URL("./brisle-core.js", import.meta.url).href;

void bootstrap({
  window,
  store,
  baseUrl: document.baseURI,
  loadCore: async () => ((await import(/* @vite-ignore */ coreUrl)) as { default: CoreFactory }).default,
}).catch((error: unknown) => console.error("[brisle] start-up failed", error));
