// How fast the app is on the largest files (not a test; run by hand):
// the time from handing a file to the page until the grid is drawn with its
// marks, and from an edit until the marks are updated.
//
//   python3 bench/generate-inputs.py /tmp/inputs
//   node tests/cli/app/AppBench.mjs build/cli/tovrel . /tmp/inputs/defs /tmp/inputs/kind005-few-errors.csv
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const [tool, source, definitions, file, runs = "3"] = process.argv.slice(2);
const require = createRequire(path.resolve(source, "cli/app/page/package.json"));
const { chromium } = require("playwright-core");
const browserPath = process.env.TOVREL_CHROMIUM || execFileSync("which", ["chromium"], { encoding: "utf8" }).trim();

// A data folder of its own: no journal of an earlier run offers its edits.
const dataHome = fs.mkdtempSync(path.join(os.tmpdir(), "tovrel-app-bench-"));
const app = spawn(tool, ["app", "--no-browser", "--definitions", definitions],
  { stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, XDG_DATA_HOME: dataHome } });
const address = await new Promise((resolve) => {
  let out = "";
  app.stdout.on("data", (c) => { out += c; if (out.includes("\n")) resolve(out.split("\n")[0].trim()); });
});
const browser = await chromium.launch({ executablePath: browserPath,
  args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"] });
const figures = { open: [], edit: [] };
for (let run = 0; run < Number(runs); ++run) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 800 } });
  page.on("pageerror", (e) => console.log("page error:", e.message));
  page.on("console", (m) => { if (m.type() === "error" || m.text().startsWith("TIMING")) console.log("console:", m.text()); });
  await page.goto(address);
  await page.waitForSelector("#pick", { state: "attached" });
  let t = Date.now();
  await page.setInputFiles("#pick", file);
  await page.waitForSelector("body[data-ready=true]");
  await page.waitForFunction(() => document.querySelector("#status").dataset.errors !== undefined);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  figures.open.push(Date.now() - t);
  const revision = await page.evaluate(() => Number(document.body.dataset.revision));
  const cell = page.locator('.tabulator-cell[data-record="0"][data-column="6"]').first();
  await cell.dblclick();
  await page.locator("#grid input").first().fill("");
  await page.keyboard.insertText("山田　一郎" + run);
  t = Date.now();
  await page.keyboard.press("Enter");
  await page.waitForFunction((r) => Number(document.body.dataset.revision) > r, revision);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  figures.edit.push(Date.now() - t);
  await page.close();
}
await browser.close();
app.kill("SIGTERM");
fs.rmSync(dataHome, { recursive: true, force: true });
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
console.log(`open (drop to grid with marks): ${figures.open.join(" ")} ms, median ${median(figures.open)} ms`);
console.log(`edit (to marks updated): ${figures.edit.join(" ")} ms, median ${median(figures.edit)} ms`);
