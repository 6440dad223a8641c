// The host's own start page, shown until the editor bundle is built into the
// host. It proves the serving path: a WebAssembly module compiled under the
// content security policy and a call through the command channel. With
// "?e2e=1" it runs the host's end-to-end check instead: it calls the commands
// the editor depends on, writes what it saw to "e2e-result.json" in the print
// scratch directory and closes the window.

const host = window.__BRISLE_HOST__;

async function probeWasm() {
  const { instance } = await WebAssembly.instantiateStreaming(fetch("/assets/probe.wasm"));
  return instance.exports.add(2, 3);
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

function writeFile(path, text) {
  return host.invoke("write_file", encoder.encode(text), {
    headers: { "x-path": encodeURIComponent(path) },
  });
}

async function refusal(promise) {
  try {
    await promise;
    return null;
  } catch (message) {
    return String(message);
  }
}

async function endToEnd() {
  const result = { wasm: await probeWasm() };
  const startup = await host.invoke("take_startup_files");
  result.startupFiles = startup;
  result.secondTake = await host.invoke("take_startup_files");
  result.contents = [];
  for (const path of startup) {
    result.contents.push(decoder.decode(await host.invoke("read_file", { path })));
  }
  const dir = await host.invoke("temp_dir");
  result.tempDir = dir;
  if (startup.length > 0) {
    await writeFile(startup[0], "rewritten by the start page");
    result.rewritten = decoder.decode(await host.invoke("read_file", { path: startup[0] }));
  }
  result.refusedWrite = await refusal(writeFile(dir + "/../outside.txt", "x"));
  result.refusedRead = await refusal(host.invoke("read_file", { path: "/etc/passwd" }));
  result.refusedFont = await refusal(host.invoke("read_font", { path: "/etc/passwd" }));
  const fonts = await host.invoke("list_system_fonts");
  result.fontCount = fonts.length;
  if (fonts.length > 0) {
    result.firstFont = fonts[0];
    result.firstFontBytes = (await host.invoke("read_font", { path: fonts[0].path })).length;
  }
  result.refusedUrl = await refusal(host.invoke("open_url", { url: "file:///etc/passwd" }));

  // A close request that a handler prevents leaves the window working.
  let asked = 0;
  const unsubscribe = host.window.onCloseRequested((event) => {
    asked += 1;
    event.preventDefault();
  });
  await host.window.close();
  unsubscribe();
  result.closeRequestKeptWindow = asked === 1 && (await host.invoke("temp_dir")) === dir;
  return result;
}

async function runEndToEnd() {
  let result;
  try {
    result = await endToEnd();
  } catch (error) {
    result = { error: String(error) };
  }
  try {
    const dir = await host.invoke("temp_dir");
    await writeFile(dir + "/e2e-result.json", JSON.stringify(result, null, 2));
  } finally {
    await host.window.destroy();
  }
}

async function showStatus() {
  const wasm = document.getElementById("wasm");
  const status = document.getElementById("host");
  try {
    wasm.textContent = "2 + 3 = " + (await probeWasm());
  } catch (error) {
    wasm.textContent = "failed: " + error;
  }
  if (!host) {
    status.textContent = "not running inside the Brisle DTP host";
    return;
  }
  try {
    const recent = await host.invoke("recent_files");
    status.textContent = "recent_files answered with " + recent.length + " entries";
  } catch (error) {
    status.textContent = "failed: " + error;
  }
}

if (host && new URLSearchParams(location.search).get("e2e") === "1") {
  runEndToEnd();
} else {
  showStatus();
}
