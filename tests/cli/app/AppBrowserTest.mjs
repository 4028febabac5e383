// `tovrel app` end to end in a real browser: Debian's Chromium (found on
// PATH or in TOVREL_CHROMIUM), driven by playwright-core, against the tool
// of the build tree. Exits 77 (skipped) when the browser or the driver is
// not installed.
//
//   node AppBrowserTest.mjs TOOL SOURCE_DIR
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const [tool, source] = process.argv.slice(2);
const SKIP = 77;
const require = createRequire(path.resolve(source, "cli/app/page/package.json"));

function findChromium() {
  if (process.env.TOVREL_CHROMIUM) return process.env.TOVREL_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("which", [name], { encoding: "utf8" }).trim(); } catch { /* next */ }
  }
  return null;
}

let chromium;
try { ({ chromium } = require("playwright-core")); } catch {
  console.log("skipped: playwright-core is not installed (npm ci in cli/app/page)");
  process.exit(SKIP);
}
const browserPath = findChromium();
if (!browserPath) { console.log("skipped: no chromium on PATH"); process.exit(SKIP); }

const work = fs.mkdtempSync(path.join(os.tmpdir(), "tovrel-app-"));
const dataHome = path.join(work, "data");
const definitions = path.join(source, "examples/definitions");
const samples = path.join(source, "examples/csv");
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); console.log(`${ok ? "ok  " : "FAIL"} ${what}`); };

// Starts the app on a file; resolves with the child and its page's address.
function startApp(file) {
  const child = spawn(tool, ["app", "--no-browser", "--definitions", definitions, file], {
    env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const line = out.split("\n")[0];
      if (out.includes("\n")) resolve({ child, address: line.trim(), port: Number(new URL(line).port) });
    });
    child.on("exit", (code) => reject(new Error(`tovrel app ended with ${code}`)));
  });
}

// A raw request, so that the Host and Origin headers are exactly as given.
function request(port, method, urlPath, headers, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, method, path: urlPath, headers, setHost: false }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }));
    });
    req.on("error", reject);
    if (body) req.write(body);
    req.end();
  });
}

async function securityRules(app) {
  const { port } = app;
  const secretPath = new URL(app.address).pathname;
  const own = `127.0.0.1:${port}`;
  const page = await request(port, "GET", secretPath, { Host: own });
  check(page.status === 200, "the page answers with the secret");
  check(/default-src 'self'; script-src 'self'; style-src 'self'/.test(page.headers["content-security-policy"] || ""),
    "the page carries a strict Content-Security-Policy");
  check((await request(port, "GET", "/", { Host: own })).status === 403, "no secret: 403");
  check((await request(port, "GET", "/s/" + "0".repeat(64) + "/", { Host: own })).status === 403, "a wrong secret: 403");
  check((await request(port, "GET", secretPath + "api/hello", { Host: `evil.example:${port}` })).status === 403,
    "a foreign Host (DNS rebinding): 403");
  check((await request(port, "GET", secretPath + "api/hello", { Host: `localhost:${port}` })).status === 200,
    "Host localhost:PORT: allowed");
  check((await request(port, "POST", secretPath + "api/heartbeat",
    { Host: own, Origin: "http://evil.example", "Content-Type": "application/json" }, "{}")).status === 403,
    "a cross-origin POST: 403");
  check((await request(port, "POST", secretPath + "api/heartbeat",
    { Host: own, "Sec-Fetch-Site": "cross-site", "Content-Type": "application/json" }, "{}")).status === 403,
    "a cross-site POST without Origin: 403");
  check((await request(port, "POST", secretPath + "api/heartbeat",
    { Host: own, Origin: `http://${own}`, "Content-Type": "application/json" }, "{}")).status === 200,
    "a POST from the page's own origin: allowed");
  const big = await request(port, "POST", secretPath + "api/upload?name=big.csv",
    { Host: own, "Content-Type": "application/octet-stream", "Content-Length": String(19922944 + 1) },
    Buffer.alloc(19922944 + 1, 0x41));
  check(big.status === 413, "an upload over the CSV limit: 413");
  const named = await request(port, "POST", secretPath + "api/open",
    { Host: own, "Content-Type": "application/json" }, JSON.stringify({ path: "a\u0000b.csv" }));
  check(named.status === 400, "a path with a NUL: refused");
}

const launchOptions = {
  executablePath: browserPath,
  args: ["--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-quic"],
};

async function openPage(browser, address) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 800 } });
  page.on("pageerror", (e) => failures.push("page error: " + e.message));
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) => window.__violations.push(e.violatedDirective));
  });
  await page.goto(address);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

const errorsShown = (page) => page.locator("#status").getAttribute("data-errors").then(Number);
const cell = (page, record, column) => page.locator(`.tabulator-cell[data-record="${record}"][data-column="${column}"]`).first();

async function typeInto(page, record, column, text) {
  await cell(page, record, column).dblclick();
  const input = page.locator("#grid input").first();
  await input.fill("");
  await page.keyboard.insertText(text);
  await page.keyboard.press("Enter");
}

async function waitRevision(page, before) {
  await page.waitForFunction((r) => Number(document.body.dataset.revision) > r, before);
}
const revision = (page) => page.evaluate(() => Number(document.body.dataset.revision));

async function mistakesFile(browser) {
  const file = path.join(work, "kind005-mistakes.csv");
  fs.copyFileSync(path.join(samples, "kind005-mistakes.csv"), file);
  const app = await startApp(file);
  await securityRules(app);
  const page = await openPage(browser, app.address);
  const marked = await page.locator(".tabulator-cell.bad").count();
  check(marked >= 5, `erroneous cells are marked (${marked})`);
  const before = await errorsShown(page);
  check(before === 7, `the counts show 7 errors (${before})`);
  check((await cell(page, 0, 6).getAttribute("data-codes")) === "HCD6034E", "record 1, column 6 is marked HCD6034E");
  await cell(page, 0, 6).click();
  check((await page.locator("#detail").textContent()).includes("HCD6034E"), "the focused cell's error is shown");
  await page.keyboard.press("Escape");

  // Fix record 1's empty name by typing it.
  let r = await revision(page);
  await typeInto(page, 0, 6, "小林　一郎");
  await waitRevision(page, r);
  check(!(await cell(page, 0, 6).getAttribute("class")).includes("bad"), "the fixed cell is no longer marked");
  check((await errorsShown(page)) === before - 1, "the count went down by one");

  // Errors only: the record fixed is hidden; the summary by column and code; English.
  const clean = 0;  // fixed above: the sample's only record without an error
  await page.check("#errors-only");
  check((await cell(page, clean, 6).count()) === 0, "errors only hides the clean records");
  await page.uncheck("#errors-only");
  check((await cell(page, clean, 6).count()) === 1, "and shows them again");
  await page.click("#tab-summary");
  check((await page.locator("#summary tr").count()) === 1 + 6, "the summary has a line per column and code");
  await page.click("#tab-list");
  await page.click("#language");
  await page.waitForSelector("body[data-ready=true]");
  check((await page.locator("#show-save").textContent()) === "Save" && (await page.locator("#status").textContent()).startsWith("6 errors"),
    "the page switches to English");
  await page.click("#language");
  await page.waitForSelector("body[data-ready=true]");


  // A character code page 932 cannot hold is refused and named.
  await typeInto(page, 1, 6, "𠮷野");
  await page.waitForFunction(() => !document.getElementById("notice").hidden);
  check((await page.locator("#notice").textContent()).includes("𠮷"), "a character Shift_JIS cannot hold is named");
  check((await cell(page, 1, 6).textContent()) === "小林　二郎", "the refused value is not kept");

  // Undo and redo the fix.
  r = await revision(page);
  await page.click("#undo");
  await waitRevision(page, r);
  check((await errorsShown(page)) === before, "undo brings the error back");
  r = await revision(page);
  await page.click("#redo");
  await waitRevision(page, r);
  check((await errorsShown(page)) === before - 1, "redo fixes it again");

  // The journal is the owner's alone.
  const journals = path.join(dataHome, "tovrel", "journal");
  check((fs.statSync(journals).mode & 0o777) === 0o700, "the journal folder is 0700");
  const journalFiles = fs.readdirSync(journals);
  check(journalFiles.length === 1 && (fs.statSync(path.join(journals, journalFiles[0])).mode & 0o777) === 0o600,
    "the journal file is 0600");

  // Killed: the edits are offered back by the next launch.
  app.child.kill("SIGKILL");
  await page.close();
  const again = await startApp(file);
  const page2 = await openPage(browser, again.address);
  await page2.waitForSelector("#journal-panel:not([hidden])");
  r = await revision(page2);
  await page2.click("#journal-restore");
  await waitRevision(page2, r);
  check((await cell(page2, 0, 6).textContent()) === "小林　一郎", "a killed server's edit is offered back and restored");
  check((await errorsShown(page2)) === before - 1, "the restored edit is checked");

  // A second page on the same file sees the same edits.
  const page3 = await openPage(browser, again.address);
  check((await cell(page3, 0, 6).textContent()) === "小林　一郎", "a second page sees the same edits");
  await page3.close();

  // Save under a new name: only the edited record's bytes differ.
  await page2.click("#show-save");
  await page2.click("#save-submit");
  await page2.waitForFunction(() => /kind005-mistakes-fixed\.csv/.test(document.getElementById("notice").textContent));
  const original = fs.readFileSync(file);
  const saved = fs.readFileSync(path.join(work, "kind005-mistakes-fixed.csv"));
  const lines = (b) => b.toString("latin1").split("\r\n");
  check(lines(saved).slice(1).join("\r\n") === lines(original).slice(1).join("\r\n"), "untouched records keep their bytes");
  check(lines(saved)[0] !== lines(original)[0], "the edited record is written again");
  check(fs.readFileSync(file).equals(original), "the original file is untouched");
  const violations = await page2.evaluate(() => window.__violations);
  check(violations.length === 0, `no Content-Security-Policy violation (${violations.join(",")})`);
  await page2.close();
  again.child.kill("SIGTERM");
}

async function headerRowFile(browser) {
  // A header row before the clean sample: deleted on the screen, the saved
  // file is the sample byte for byte; then it converts.
  const clean = fs.readFileSync(path.join(samples, "kind005.csv"));
  const file = path.join(work, "with-header.csv");
  const header = Buffer.from("kind,group,era,year,number,name\r\n", "latin1");
  fs.writeFileSync(file, Buffer.concat([header, clean]));
  const app = await startApp(file);
  const page = await openPage(browser, app.address);
  check((await errorsShown(page)) > 0, "a header row is an error");
  check((await page.locator("#file-errors").textContent()).includes("見出し行"), "the tool's hint names the header row");
  const r = await revision(page);
  await page.locator(".tabulator-row").first().locator(".del-button").click();
  await waitRevision(page, r);
  check((await page.locator("#status").getAttribute("data-clean")) === "true", "without the header row the file is clean");
  await page.click("#show-save");
  await page.click("#save-submit");
  await page.waitForFunction(() => /with-header-fixed\.csv/.test(document.getElementById("notice").textContent));
  check(fs.readFileSync(path.join(work, "with-header-fixed.csv")).equals(clean), "the saved file is the sample byte for byte");
  await page.click("#show-convert");
  await page.fill("#convert-folder", path.join(work, "xml"));
  await page.click("#convert-submit");
  await page.waitForSelector("#open-folder:not([hidden])");
  const written = fs.readdirSync(path.join(work, "xml"));
  check(written.filter((f) => f.endsWith(".xml")).length === 3 && written.some((f) => f.startsWith("保存結果_")),
    `the conversion wrote 3 documents and the result list (${written.join(" ")})`);
  await page.close();
  app.child.kill("SIGTERM");
}

const browser = await chromium.launch(launchOptions);
try {
  await mistakesFile(browser);
  await headerRowFile(browser);
} catch (e) {
  failures.push(String(e && e.stack || e));
  for (const context of browser.contexts())
    for (const page of context.pages())
      await page.screenshot({ path: path.join(os.tmpdir(), "tovrel-app-failure.png") }).catch(() => {});
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures.length) { console.log("failures:\n" + failures.join("\n")); process.exit(1); }
console.log("all passed");
