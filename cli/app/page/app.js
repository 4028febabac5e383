// The clerk's screen: the grid of a CSV file's records with every error
// marked, the list and summary of the errors, editing, save and convert.
// Talks only to its own server (paths relative to the page's address,
// which carries the launch's secret); nothing from the network.
"use strict";

const TEXTS = {
  ja: {
    kind: "種類", version: "様式バージョン", undo: "元に戻す", redo: "やり直す",
    errorsOnly: "エラーのあるレコードだけ", save: "保存", convert: "変換", open: "開く",
    dropHere: "CSV ファイルをここにドロップするか、選んでください",
    openPath: "ファイルのパス", saveAs: "保存先（空欄なら元のファイルの隣に新しい名前で）",
    replace: "既存のファイルを置き換える（確認済み）", close: "閉じる",
    software: "ソフトウェア名", producer: "作成者名", folder: "出力先フォルダー（空欄なら CSV の隣に新しく）",
    openFolder: "フォルダーを開く", restore: "復元する", discard: "破棄する",
    errorList: "エラー一覧", summary: "集計", record: "レコード", line: "行", column: "列",
    code: "コード", message: "メッセージ", value: "値", count: "件数", del: "削除",
    clean: (n) => `エラーはありません（全 ${n} レコードを確認しました）`,
    errors: (n, r) => `エラー ${n} 件（${r} レコード）`,
    unchecked: (c, r) => `確認したのは ${r} レコード中 ${c} レコードです。残りは確認されていません`,
    checking: "確認中…",
    journal: (n) => `このファイルには前回保存されなかった編集が ${n} 件あります。`,
    noJournal: "ユーザーのデータフォルダーを作れないため、編集は記録されていません。",
    refused: (c, u) => `「${c}」（${u}）は Shift_JIS（コードページ 932）で表せないため入力できません。別の文字に置き換えてください。`,
    saved: (p) => `${p} に保存しました。`,
    exists: (p) => `${p} は既にあります。置き換えるときは「既存のファイルを置き換える」にチェックしてください。`,
    confirmReplace: (p) => `${p} は元のファイルです。置き換えるときは「既存のファイルを置き換える」にチェックしてください。`,
    saveFirst: "変換の前に保存してください（変換は保存したファイルから行います）。",
    notClean: "エラーがなくなるまで変換できません。",
    converted: (n, f) => `${n} 件の文書を ${f} に書き出しました。`,
    convertFailed: "変換できませんでした。",
    writeFailed: (p, r) => `${p} に書き出せません: ${r}`,
    tooLarge: (l) => `ファイルが大きすぎます（上限 ${l} バイト）。ファイルを分けてください。`,
    notFound: (p) => `${p} が見つかりません。`,
    badPath: "その名前は使えません（UTF-8 の名前で、制御文字を含めないでください）。",
    failed: "操作できませんでした。",
    utf8: "このファイルは UTF-8 で保存されています。Tovrel は UTF-8 として読みました。保存すると Shift_JIS（コードページ 932）で書き出します。",
    unheld: (c, u) => `「${c}」（${u}）は Shift_JIS で表せないため「?」と表示しています。そのセルを直すまで保存できません。`,
    truncated: (n, r) => `エラーの一覧は ${n} 件で打ち切られました。レコード ${r} より後のエラーは一覧になく、印も付いていません（エラーがないという意味ではありません）。`,
    overLimit: "レコードが多すぎます（上限 10000 レコード）。ファイルを分けてください。",
    fileWhole: "ファイル全体", argument: "引数", wholeRecord: "レコード全体",
    journalFailed: "編集を記録できませんでした。早めに保存してください。",
    gone: "サーバーに接続できません。tovrel app を起動し直してください。",
  },
  en: {
    kind: "Kind", version: "Form version", undo: "Undo", redo: "Redo",
    errorsOnly: "Records with errors only", save: "Save", convert: "Convert", open: "Open",
    dropHere: "Drop a CSV file here, or pick one",
    openPath: "File path", saveAs: "Save as (empty: a new name next to the original)",
    replace: "Replace an existing file (confirmed)", close: "Close",
    software: "Software name", producer: "Producer name", folder: "Output folder (empty: a new one next to the CSV)",
    openFolder: "Open the folder", restore: "Restore", discard: "Discard",
    errorList: "Errors", summary: "Summary", record: "Record", line: "Line", column: "Column",
    code: "Code", message: "Message", value: "Value", count: "Count", del: "Delete",
    clean: (n) => `No errors (all ${n} records checked)`,
    errors: (n, r) => `${n} errors (${r} records)`,
    unchecked: (c, r) => `${c} of ${r} records were checked; the rest were not`,
    checking: "Checking…",
    journal: (n) => `This file has ${n} edits from before that were not saved.`,
    noJournal: "Edits are not journalled: the user data folder cannot be made.",
    refused: (c, u) => `"${c}" (${u}) cannot be written in Shift_JIS (code page 932); use another character.`,
    saved: (p) => `Saved as ${p}.`,
    exists: (p) => `${p} exists. Tick "Replace an existing file" to replace it.`,
    confirmReplace: (p) => `${p} is the original file. Tick "Replace an existing file" to replace it.`,
    saveFirst: "Save before converting (the saved file is converted).",
    notClean: "The file can be converted once it has no errors.",
    converted: (n, f) => `${n} documents written to ${f}.`,
    convertFailed: "The conversion failed.",
    writeFailed: (p, r) => `${p} cannot be written: ${r}`,
    tooLarge: (l) => `The file is too large (at most ${l} bytes). Split it.`,
    notFound: (p) => `${p} does not exist.`,
    badPath: "That name cannot be used (UTF-8, without control characters).",
    failed: "That did not work.",
    utf8: "This file was saved as UTF-8. Tovrel read it as UTF-8; saving writes it as Shift_JIS (code page 932).",
    unheld: (c, u) => `"${c}" (${u}) cannot be written in Shift_JIS and shows as "?"; fix that cell before saving.`,
    truncated: (n, r) => `The list was cut at ${n} errors: errors after record ${r} are neither listed nor marked (which does not mean there are none).`,
    overLimit: "The file has too many records (at most 10000). Split it.",
    fileWhole: "the whole file", argument: "argument", wholeRecord: "the whole record",
    journalFailed: "The edit could not be journalled; save soon.",
    gone: "The server cannot be reached. Start tovrel app again.",
  },
};

const HEARTBEAT_MS = 5000;
const state = {
  lang: "ja", session: null, view: null, table: null, list: null, marks: new Map(),
  recordErrors: new Set(), errorRecords: new Set(), lastOutput: null, busy: false,
};
const $ = (id) => document.getElementById(id);
const say = (key, ...args) => {
  const text = TEXTS[state.lang][key];
  return typeof text === "function" ? text(...args) : text;
};

async function call(method, path, body, raw) {
  const options = { method, headers: {} };
  if (raw !== undefined) {
    options.body = raw;
    options.headers["Content-Type"] = "application/octet-stream";
  } else if (body !== undefined) {
    options.body = JSON.stringify(body);
    options.headers["Content-Type"] = "application/json";
  }
  let response;
  try {
    response = await fetch(path, options);
  } catch (e) {
    notify(say("gone"), true);
    throw e;
  }
  const data = await response.json().catch(() => ({}));
  return { ok: response.ok, status: response.status, data };
}

function notify(text, bad) {
  const notice = $("notice");
  notice.textContent = text || "";
  notice.hidden = !text;
  notice.classList.toggle("bad", !!bad);
}

function problemText(data) {
  switch (data.problem) {
    case "refused-character": return say("refused", data.character, data.codePoint);
    case "exists": return say("exists", data.path);
    case "confirm-replace": return say("confirmReplace", data.path);
    case "save-first": return say("saveFirst");
    case "not-clean": return say("notClean");
    case "write-failed": return say("writeFailed", data.path, data.reason);
    case "too-large": return say("tooLarge", data.limit);
    case "not-found": return say("notFound", data.path || "");
    case "bad-path": return say("badPath");
    default: return say("failed") + (data.problem ? ` (${data.problem})` : "");
  }
}

function applyLanguage() {
  document.documentElement.lang = state.lang;
  for (const element of document.querySelectorAll("[data-say]")) element.textContent = say(element.dataset.say);
  $("language").textContent = state.lang === "ja" ? "English" : "日本語";
  if (state.view) { buildTable(state.view); showCheck(); }
}

// --- marks -----------------------------------------------------------------

function cellKey(record, column) { return record + ":" + column; }

function indexErrors(check) {
  state.previousMarks = state.marks;
  state.previousRecordErrors = state.recordErrors;
  state.marks = new Map();
  state.recordErrors = new Set();
  state.errorRecords = new Set();
  for (const e of check.errors) {
    if (e.record === undefined) continue;
    state.errorRecords.add(e.record);
    if (e.column === 0) { state.recordErrors.add(e.record); continue; }
    const key = cellKey(e.record, e.column);
    if (!state.marks.has(key)) state.marks.set(key, []);
    state.marks.get(key).push(e);
  }
}

function markText(errors) {
  return errors.map((e) => `${e.code} ${e.message}${e.hint ? "\n" + e.hint : ""}`).join("\n");
}

function markElement(element, errors) {
  element.classList.toggle("bad", !!errors);
    if (errors) {
      element.title = markText(errors);
      element.setAttribute("aria-invalid", "true");
      element.dataset.codes = errors.map((e) => e.code).join(" ");
    } else {
      element.removeAttribute("title");
      element.removeAttribute("aria-invalid");
      delete element.dataset.codes;
    }
}

function cellFormatter(column) {
  return (cell) => {
    const row = cell.getRow().getData();
    const element = cell.getElement();
    markElement(element, state.marks.get(cellKey(row._i, column)));
    element.dataset.record = row._i;
    element.dataset.column = column;
    const value = cell.getValue();
    return value === undefined || value === null ? "" : String(value).replace(/[&<>"']/g,
      (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
  };
}

// --- the grid ----------------------------------------------------------------

// The rows keep the records' own arrays of cells: column n is the field
// "cells.<n-1>", so that a large file is not copied cell by cell.
function rowsOf(view) {
  const deleted = new Set(view.deleted);
  return view.records.map((record, i) => ({ _i: i, _line: record.line, _deleted: deleted.has(i), cells: record.cells }));
}
const fieldOf = (column) => "cells." + (column - 1);
const columnOf = (field) => (field.startsWith("cells.") ? Number(field.slice(6)) + 1 : 0);

function columnCount(view) {
  let count = view.columns.length ? view.columns[view.columns.length - 1].number : 0;
  for (const record of view.records) count = Math.max(count, record.cells.length);
  return count;
}

function buildTable(view) {
  const names = new Map(view.columns.map((c) => [c.number, c.name]));
  const identifying = view.identifying.filter((c) => c <= columnCount(view));
  const columnDef = (n, frozen) => ({
    title: `${n} ${names.get(n) || ""}`.trim(), field: fieldOf(n), frozen, width: frozen ? 110 : 130,
    headerSort: false, editor: "input", formatter: cellFormatter(n),
    editable: (cell) => !cell.getRow().getData()._deleted,
    cssClass: frozen ? "frozen-id" : "",
  });
  const rowHeader = { title: "#", field: "_line", frozen: true, width: 58, headerSort: false,
    cssClass: "rownum", resizable: false,
    formatter: (cell) => {
      const row = cell.getRow().getData();
      cell.getRow().getElement().classList.toggle("deleted", row._deleted);
      cell.getRow().getElement().classList.toggle("record-error", state.recordErrors.has(row._i));
      return String(row._i + 1);
    } };
  const columns = [
    { title: "", field: "_del", frozen: true, width: 34, headerSort: false, hozAlign: "center",
      formatter: (cell) => (cell.getRow().getData()._deleted ? "" : "✕"), cssClass: "del-button",
      cellClick: (e, cell) => removeRecord(cell.getRow().getData()._i) },
  ];
  for (const n of identifying) columns.push(columnDef(n, true));
  for (let n = 1; n <= columnCount(view); ++n) if (!identifying.includes(n)) columns.push(columnDef(n, false));
  if (state.table) state.table.destroy();
  state.ready = false;
  document.body.dataset.ready = "false";
  const table = new Tabulator("#grid", {
    data: rowsOf(view), columns, rowHeader, index: "_i", height: "100%", layout: "fitData",
    renderVertical: "virtual", renderHorizontal: "virtual",
    selectableRange: 1, selectableRangeColumns: false, selectableRangeRows: false,
    editTriggerEvent: "dblclick", clipboard: false,
  });
  state.table = table;
  table.on("cellEdited", onCellEdited);
  table.on("cellClick", (e, cell) => showDetail(cell));
  table.on("rangeChanged", (range) => {
    const cells = range && range.getCells ? range.getCells().flat() : [];
    if (cells.length) showDetail(cells[0]);
  });
  table.on("tableBuilt", () => {
    if (state.table !== table) return;
    state.ready = true;
    applyFilter();
    document.body.dataset.ready = "true";
  });
}

// Filtering touches every row: done only when "errors only" is on, or has
// just been turned off.
function applyFilter() {
  if (!state.table || !state.ready) return;
  const on = $("errors-only").checked;
  if (on) state.table.setFilter((data) => state.errorRecords.has(data._i));
  else if (state.filtered) state.table.clearFilter();
  state.filtered = on;
}

// Marks again only the cells whose errors changed: a check after an edit
// changes few, and the grid has millions of cells.
function redrawMarks() {
  if (!state.table || !state.ready) return;
  applyFilter();
  const before = state.previousMarks || new Map();
  const keys = new Set([...before.keys(), ...state.marks.keys()]);
  for (const key of keys) {
    const errors = state.marks.get(key);
    const old = before.get(key);
    if (errors && old && markText(errors) === markText(old)) continue;
    const [record, column] = key.split(":").map(Number);
    const row = state.table.getRow(record);
    const cell = row && row.getCell(fieldOf(column));
    if (cell) markElement(cell.getElement(), errors);
  }
  const records = new Set([...(state.previousRecordErrors || []), ...state.recordErrors]);
  for (const record of records) {
    const row = state.table.getRow(record);
    if (row) row.getElement().classList.toggle("record-error", state.recordErrors.has(record));
  }
  state.previousMarks = state.marks;
  state.previousRecordErrors = state.recordErrors;
}

// The errors of the cell with the focus, for the keyboard as for the mouse.
function showDetail(cell) {
  const detail = $("detail");
  const column = columnOf(cell.getField());
  const errors = column ? state.marks.get(cellKey(cell.getRow().getData()._i, column)) : null;
  detail.textContent = errors ? markText(errors).replace(/\n/g, " / ") : "";
  detail.hidden = !errors;
}

// --- the list and summary ------------------------------------------------------

function whereOf(e) {
  if (e.scope === "argument") return `${say("argument")} ${e.column}`;
  if (e.scope === "file") return say("fileWhole");
  return `${e.row}`;
}

function showList(check) {
  const rows = check.errors.map((e, i) => ({
    _k: i, where: whereOf(e), line: e.line || "", column: e.column || "",
    name: e.columnName, code: e.code, message: e.message, value: e.value ?? "", record: e.record,
  }));
  if (state.list) { state.list.replaceData(rows); return; }
  state.list = new Tabulator("#error-list", {
    data: rows, index: "_k", height: "100%", layout: "fitData", renderVertical: "virtual",
    columns: [
      { title: say("record"), field: "where", width: 64 },
      { title: say("column"), field: "column", width: 50 },
      { title: say("code"), field: "code", width: 90 },
      { title: say("message"), field: "message", width: 260, tooltip: true },
      { title: say("value"), field: "value", width: 100 },
      { title: say("line"), field: "line", width: 50 },
    ],
  });
  state.list.on("rowClick", (e, row) => goTo(row.getData()));
}

function goTo(item) {
  if (!state.table || item.record === undefined) return;
  const row = state.table.getRow(item.record);
  if (!row) return;
  state.table.scrollToRow(row, "center", false).then(() => {
    if (item.column) {
      const cell = row.getCell(fieldOf(item.column));
      if (cell) {
        state.table.scrollToColumn(fieldOf(item.column), "middle", false).catch(() => {});
        cell.getElement().focus();
        cell.getElement().classList.add("focus");
      }
    }
  }).catch(() => {});
}

function showSummary(check) {
  const byColumn = new Map();
  for (const e of check.errors) {
    const key = `${e.column}\u0000${e.code}`;
    const entry = byColumn.get(key) || { column: e.column, name: e.columnName, code: e.code, message: e.message, count: 0 };
    entry.count += 1;
    byColumn.set(key, entry);
  }
  const table = document.createElement("table");
  const head = table.insertRow();
  for (const label of ["column", "code", "message", "count"]) {
    const th = document.createElement("th");
    th.textContent = say(label);
    head.appendChild(th);
  }
  for (const entry of [...byColumn.values()].sort((a, b) => b.count - a.count || a.column - b.column)) {
    const tr = table.insertRow();
    for (const text of [`${entry.column} ${entry.name || ""}`, entry.code, entry.message, String(entry.count)])
      tr.insertCell().textContent = text;
  }
  $("summary").replaceChildren(table);
}

function showCheck() {
  const view = state.view;
  const check = view.check;
  indexErrors(check);
  const status = $("status");
  status.classList.remove("clean", "errors", "unchecked");
  if (check.recordsChecked < check.recordsRead) {
    status.textContent = say("unchecked", check.recordsChecked, check.recordsRead);
    status.classList.add("unchecked");
  } else if (check.clean) {
    status.textContent = say("clean", check.recordsRead);
    status.classList.add("clean");
  } else {
    status.textContent = say("errors", check.errorsFound, state.errorRecords.size);
    status.classList.add("errors");
  }
  status.dataset.errors = String(check.errorsFound);
  status.dataset.clean = String(check.clean);
  const general = check.errors.filter((e) => e.scope === "file" || e.scope === "argument");
  const banner = $("file-errors");
  banner.replaceChildren();
  const line = (text, cls) => { const p = document.createElement("p"); p.textContent = text; if (cls) p.className = cls; banner.appendChild(p); };
  if (view.utf8) line(say("utf8"));
  if (view.overLimit) line(say("overLimit"));
  if (check.truncated) {
    const listed = check.errors.reduce((last, e) => (e.row > 0 && e.row < 99999 ? Math.max(last, e.row) : last), 0);
    line(say("truncated", check.errors.length, listed));
  }
  for (const u of view.unheld || []) {
    const c = String.fromCodePoint(u.codePoint);
    line(`${say("record")} ${u.record + 1}: ${say("unheld", c, "U+" + u.codePoint.toString(16).toUpperCase().padStart(4, "0"))}`);
  }
  for (const e of general) { line(`${whereOf(e)}: ${e.code} ${e.message}`); if (e.hint) line(e.hint, "hint"); }
  // What went wrong on the first line (a header row, a BOM, tabs) is said
  // above the grid too.
  for (const e of check.errors)
    if (e.hint && (e.scope === "record" || (e.row === 1 && e.column === 1)))
      line(`${say("record")} ${e.row}: ${e.hint}`, "hint");
  banner.hidden = banner.childElementCount === 0;
  $("undo").disabled = !view.canUndo;
  $("redo").disabled = !view.canRedo;
  $("show-save").disabled = false;
  $("show-convert").disabled = false;
  $("file-name").textContent = view.path || view.name;
  $("kind").value = view.kind;
  const version = $("version");
  version.replaceChildren(...(view.versions.length ? view.versions : [view.formVersion]).map((v) => new Option(v, v, false, v === view.formVersion)));
  showList(check);
  showSummary(check);
  redrawMarks();
  document.body.dataset.revision = String(view.revision);
}

// --- sessions ------------------------------------------------------------------

function takeView(view) {
  const withRecords = view.records !== undefined;
  if (!withRecords && state.view && view.layout !== state.view.layout) { load(view.id); return; }
  if (withRecords) state.view = view;
  else Object.assign(state.view, view, { records: state.view.records, columns: state.view.columns });
  state.session = view.id;
  if (withRecords) {
    indexErrors(view.check);
    state.previousMarks = state.marks;
    state.previousRecordErrors = state.recordErrors;
  }
  if (withRecords) buildTable(view);
  if (view.changed && state.table && state.ready) {
    const changed = view.changed;
    state.view.records[changed.record].cells = changed.cells;
    state.table.updateData([{ _i: changed.record, _deleted: changed.deleted, cells: changed.cells }]);
  }
  if (!withRecords) state.view.deleted = view.deleted;
  showCheck();
  showJournal(view);
  history.replaceState(null, "", "?session=" + encodeURIComponent(view.id));
}

function showJournal(view) {
  const pending = view.journal && view.journal.pending;
  $("journal-panel").hidden = !pending;
  if (pending) $("journal-text").textContent = say("journal", pending);
  if (view.journal && !view.journal.kept) notify(say("noJournal"));
}

async function load(id) {
  const reply = await call("GET", `api/session/${encodeURIComponent(id)}?records=1`);
  if (reply.ok) takeView(reply.data);
  return reply.ok;
}

async function act(action, body) {
  if (!state.session) return null;
  const reply = await call("POST", `api/session/${encodeURIComponent(state.session)}/${action}`, body || {});
  if (reply.ok) {
    notify(reply.data.journalFailed ? say("journalFailed") : "", !!reply.data.journalFailed);
    takeView(reply.data);
  } else {
    notify(problemText(reply.data), true);
  }
  return reply;
}

async function onCellEdited(cell) {
  const column = columnOf(cell.getField());
  if (!column) return;
  const record = cell.getRow().getData()._i;
  const value = cell.getValue() === undefined || cell.getValue() === null ? "" : String(cell.getValue());
  $("status").textContent = say("checking");
  const reply = await act("edit", { record, column, value });
  if (reply && !reply.ok) cell.restoreOldValue();
}

function removeRecord(record) { act("delete", { record }); }

async function openReply(reply) {
  if (!reply.ok) { notify(problemText(reply.data), true); return; }
  $("open-panel").hidden = true;
  notify("");
  takeView(reply.data);
}

async function upload(file) {
  const bytes = await file.arrayBuffer();
  openReply(await call("POST", "api/upload?name=" + encodeURIComponent(file.name), undefined, bytes));
}

function wireOpen() {
  const drop = $("drop");
  drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (e) => {
    e.preventDefault();
    drop.classList.remove("over");
    if (e.dataTransfer.files.length) upload(e.dataTransfer.files[0]);
  });
  document.body.addEventListener("dragover", (e) => e.preventDefault());
  document.body.addEventListener("drop", (e) => {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files.length) upload(e.dataTransfer.files[0]);
  });
  $("pick").addEventListener("change", (e) => { if (e.target.files.length) upload(e.target.files[0]); });
  $("open-form").addEventListener("submit", async (e) => {
    e.preventDefault();
    openReply(await call("POST", "api/open", { path: $("open-path").value }));
  });
  $("show-open").addEventListener("click", () => { $("open-panel").hidden = !$("open-panel").hidden; });
}

function wirePanels() {
  for (const button of document.querySelectorAll(".panel .close"))
    button.addEventListener("click", (e) => { e.target.closest(".panel").hidden = true; });
  $("show-save").addEventListener("click", () => { $("save-panel").hidden = false; $("save-path").focus(); });
  $("show-convert").addEventListener("click", () => { $("convert-panel").hidden = false; });
  $("save-form").addEventListener("submit", async (e) => {
    e.preventDefault();
    const reply = await act("save", { path: $("save-path").value, replace: $("save-replace").checked });
    if (reply && reply.ok) {
      notify(say("saved", reply.data.saved));
      $("save-replace").checked = false;
      $("save-panel").hidden = true;
    }
  });
  $("convert-form").addEventListener("submit", async (e) => {
    e.preventDefault();
    const reply = await call("POST", `api/session/${encodeURIComponent(state.session)}/convert`,
      { software: $("software").value, producer: $("producer").value, folder: $("convert-folder").value });
    showConverted(reply);
  });
  $("open-folder").addEventListener("click", () => act("open-folder"));
  $("journal-restore").addEventListener("click", () => act("journal", { restore: true }));
  $("journal-discard").addEventListener("click", () => act("journal", { restore: false }));
  $("undo").addEventListener("click", () => act("undo"));
  $("redo").addEventListener("click", () => act("redo"));
  $("errors-only").addEventListener("change", applyFilter);
  $("kind").addEventListener("change", () => act("configure", { kind: $("kind").value, formVersion: "" }));
  $("version").addEventListener("change", () => act("configure", { kind: $("kind").value, formVersion: $("version").value }));
  $("language").addEventListener("click", () => { state.lang = state.lang === "ja" ? "en" : "ja"; applyLanguage(); });
  $("tab-list").addEventListener("click", () => showTab(false));
  $("tab-summary").addEventListener("click", () => showTab(true));
  document.addEventListener("keydown", (e) => {
    const mod = e.ctrlKey || e.metaKey;
    if (!mod || e.target.tagName === "INPUT") return;
    if (e.key === "z" && !e.shiftKey) { e.preventDefault(); act("undo"); }
    if (e.key === "y" || (e.key === "z" && e.shiftKey)) { e.preventDefault(); act("redo"); }
  });
}

function showTab(summary) {
  $("summary").hidden = !summary;
  $("error-list").hidden = summary;
  $("tab-summary").classList.toggle("on", summary);
  $("tab-list").classList.toggle("on", !summary);
  if (!summary && state.list) state.list.redraw();
}

function showConverted(reply) {
  const result = $("convert-result");
  result.replaceChildren();
  if (!reply.ok && !reply.data.documents) { notify(problemText(reply.data), true); return; }
  const p = document.createElement("p");
  p.textContent = reply.data.succeeded ? say("converted", reply.data.documents.length, reply.data.folder) : say("convertFailed");
  result.appendChild(p);
  const list = document.createElement("ul");
  for (const file of reply.data.written) { const li = document.createElement("li"); li.textContent = file; list.appendChild(li); }
  for (const e of reply.data.errors) { const li = document.createElement("li"); li.textContent = `${e.row}-${e.column} ${e.code} ${e.message}`; list.appendChild(li); }
  result.appendChild(list);
  $("open-folder").hidden = !reply.data.succeeded;
}

async function heartbeat() {
  try {
    const reply = await call("POST", "api/heartbeat", {});
    const revision = reply.data.revisions && state.session ? reply.data.revisions[state.session] : undefined;
    if (revision !== undefined && state.view && revision !== state.view.revision) await load(state.session);
  } catch (e) { /* said by call */ }
}

async function start() {
  applyLanguage();
  wireOpen();
  wirePanels();
  const hello = await call("GET", "api/hello");
  state.lang = hello.data.language === "en" ? "en" : "ja";
  applyLanguage();
  const asked = new URLSearchParams(location.search).get("session");
  if (!(asked && await load(asked)) && !(hello.data.start && await load(hello.data.start))) {
    $("open-panel").hidden = false;
    if (hello.data.startProblem && hello.data.startProblem.problem) notify(problemText(hello.data.startProblem), true);
  }
  heartbeat();
  setInterval(heartbeat, HEARTBEAT_MS);
}

document.addEventListener("DOMContentLoaded", start);
