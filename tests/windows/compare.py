#!/usr/bin/env python3
"""Compares what the Windows build gave through COM with what the Linux
build's tool gave for the same input.

  compare.py run LINUX.json WINDOWS.json [--documents]
      the detail error texts, and with --documents the documents (result
      line and XML text); the Windows side must also have seen its callback
      called on the worker thread, OnStartBinding first and OnStopBinding
      last.
  compare.py folder LINUX_DIR WINDOWS_DIR
      the files of two file conversions: the same XML files, byte for byte,
      and the same result list.
  compare.py keys EXPECTED.json ACTUAL.json MODULE PLATFORM [FOLDER]
      the registry keys, exactly; MODULE, PLATFORM (win32, win64) and FOLDER
      (by default MODULE's folder) are put into the expected listing.
  compare.py nokeys ACTUAL.json
      none of those keys is there.
  compare.py tool LINUX.json WINDOWS.json
      the --json outputs of the Linux tool and of tovrel.exe: the same,
      every field.
  compare.py automation LINUX.json SCRIPT.json [--documents] [--folder DIR]
      a run of the automation class from a script (tests/windows/
      automation.js, .vbs; UTF-16): its answer, error text and documents as
      the Linux run's; Errors as the error text's entries, each with a
      message and, for a record's error, a column name; For Each as
      Item(i); with --folder, WrittenFiles as the files in DIR, the result
      list last.

The creation time inside each document (its id attribute) is the only text
that differs between two runs; it is masked on both sides.
"""
import json
import pathlib
import re
import sys

CREATION_ID = re.compile(rb'( id=")[A-Z0-9]+(")')


def mask(text):
    raw = text.encode("utf-8") if isinstance(text, str) else text
    return CREATION_ID.sub(rb"\1*\2", raw, count=1)


def fail(message):
    print("FAIL " + message)
    sys.exit(1)


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def compare_run(linux_path, windows_path, documents):
    linux, windows = load(linux_path), load(windows_path)
    name = pathlib.Path(windows_path).name
    if not windows.get("ended"):
        fail(f"{name}: the run did not end: {windows}")
    calls = windows["calls"].split(",")
    if calls[0] != "start" or calls[-1] != "stop" or len(calls) != 2:
        fail(f"{name}: callback calls {windows['calls']}")
    if not windows["onWorker"]:
        fail(f"{name}: a callback call came on the caller's thread")
    want_stop = "0x00000000" if linux["hresult"] == "S_OK" else "0x80004005"
    if windows["stop"] != want_stop:
        fail(f"{name}: OnStopBinding {windows['stop']}, the Linux run {linux['hresult']}")
    if windows["error"] != linux["error"]:
        fail(f"{name}: detail error text\n  linux:   {linux['error']}\n  windows: {windows['error']}")
    if documents:
        got = [(d["csv"], mask(d["xml"])) for d in windows["documents"]]
        want = [(d["csv"], mask(d["xml"])) for d in linux.get("documents", [])]
        if got != want:
            fail(f"{name}: documents differ ({len(got)} through COM, {len(want)} on Linux)")
    print(f"ok {name}: {len(windows['documents'])} documents, error text "
          f"{len(windows['error'].split(',')) if windows['error'] else 0} entries")


def compare_folder(linux_dir, windows_dir):
    def files(folder):
        out = {}
        for path in sorted(pathlib.Path(folder).iterdir()):
            key = "result list" if path.name.startswith("保存結果_") else path.name
            out[key] = mask(path.read_bytes()) if path.suffix == ".xml" else path.read_bytes()
        return out

    linux, windows = files(linux_dir), files(windows_dir)
    if sorted(linux) != sorted(windows):
        fail(f"{windows_dir}: files {sorted(windows)} against {sorted(linux)}")
    for name in linux:
        if linux[name] != windows[name]:
            fail(f"{windows_dir}: {name} differs")
    print(f"ok {pathlib.Path(windows_dir).name}: {len(linux)} files alike")


def compare_keys(expected_path, actual_path, module, platform, module_folder=None):
    module_folder = module_folder or module.rsplit("\\", 1)[0]
    text = pathlib.Path(expected_path).read_text(encoding="utf-8")
    expected = json.loads(text)
    expected = {
        k.replace("$PLATFORM", platform): {
            n: v.replace("$MODULE", module).replace("$FOLDER", module_folder)
            for n, v in values.items()
        }
        for k, values in expected.items()
    }
    actual = load(actual_path)["keys"]
    if actual != expected:
        for key in sorted(set(expected) | set(actual)):
            if expected.get(key) != actual.get(key):
                print(f"  {key}: expected {expected.get(key)}, found {actual.get(key)}")
        fail(f"{actual_path}: registry keys differ")
    print(f"ok {pathlib.Path(actual_path).name}: {len(actual)} keys as expected")


ARGUMENT_ROW = 99999


def compare_automation(linux_path, script_path, documents, folder):
    linux = load(linux_path)
    with open(script_path, encoding="utf-16") as f:
        script = json.load(f)
    name = f"{pathlib.Path(script_path).name} ({script['host']})"
    if script["succeeded"] != (linux["hresult"] == "S_OK"):
        fail(f"{name}: answered {script['succeeded']}, the Linux run {linux['hresult']}")
    if script["error"] != linux["error"]:
        fail(f"{name}: ErrorText\n  linux:  {linux['error']}\n  script: {script['error']}")
    entries = [e.split("-") for e in linux["error"].split(",")] if linux["error"] else []
    got = [(e["row"], e["column"], e["code"]) for e in script["errors"]]
    if got != [(int(r), int(c), code) for r, c, code in entries]:
        fail(f"{name}: Errors {got} against the error text")
    for e in script["errors"]:
        record = 0 < e["row"] < ARGUMENT_ROW and e["column"] > 0
        if not e["message"] or bool(e["columnName"]) != record:
            fail(f"{name}: error {e}: a message, and a column name for a record's error only")
    if script["enumeratedErrors"] != len(script["errors"]):
        fail(f"{name}: For Each saw {script['enumeratedErrors']} errors, Item {len(script['errors'])}")
    if script["documentCount"] != len(script["documents"]):
        fail(f"{name}: Documents.Count {script['documentCount']}, For Each {len(script['documents'])}")
    if documents:
        got = [(d["csv"], mask(d["xml"])) for d in script["documents"]]
        want = [(d["csv"], mask(d["xml"])) for d in linux.get("documents", [])]
        if got != want:
            fail(f"{name}: documents differ ({len(got)} from the script, {len(want)} on Linux)")
    elif script["documents"]:
        fail(f"{name}: a check handed out documents")
    written = [pathlib.PureWindowsPath(p).name for p in script["written"]]
    if folder is not None:
        files = sorted(p.name for p in pathlib.Path(folder).iterdir())
        if sorted(written) != files or (written and not written[-1].startswith("保存結果_")):
            fail(f"{name}: WrittenFiles {written} against the folder's {files}")
    elif written:
        fail(f"{name}: WrittenFiles {written} after a run that writes no file")
    print(f"ok {name}: {len(script['documents'])} documents, {len(script['errors'])} errors, "
          f"{len(written)} files")


def compare_tool(linux_path, windows_path):
    # Paths differ by system (Z:\\work\\... against /work/...): their last
    # part is what both tools must agree on.
    def last_part(path):
        return None if path is None else re.split(r"[\\/]", path)[-1]

    def masked(path):
        value = load(path)
        if "file" in value:
            value["file"] = last_part(value["file"])
        for document in value.get("documents", []):
            document["xml"] = mask(document["xml"]).decode("utf-8")
            if "file" in document:
                document["file"] = last_part(document["file"])
        return value

    linux, windows = masked(linux_path), masked(windows_path)
    if linux != windows:
        for key in sorted(set(linux) | set(windows)):
            if linux.get(key) != windows.get(key):
                print(f"  {key}: linux {str(linux.get(key))[:200]}\n  {key}: windows {str(windows.get(key))[:200]}")
        fail(f"{pathlib.Path(windows_path).name}: tovrel.exe's JSON differs from the Linux tool's")
    print(f"ok {pathlib.Path(windows_path).name}: the Linux tool's JSON "
          f"({len(windows.get('documents', []))} documents)")


def main(argv):
    if argv[1] == "run":
        compare_run(argv[2], argv[3], "--documents" in argv[4:])
    elif argv[1] == "folder":
        compare_folder(argv[2], argv[3])
    elif argv[1] == "keys":
        compare_keys(argv[2], argv[3], argv[4], argv[5], argv[6] if len(argv) > 6 else None)
    elif argv[1] == "tool":
        compare_tool(argv[2], argv[3])
    elif argv[1] == "automation":
        rest = argv[4:]
        folder = rest[rest.index("--folder") + 1] if "--folder" in rest else None
        compare_automation(argv[2], argv[3], "--documents" in rest, folder)
    elif argv[1] == "nokeys":
        keys = load(argv[2])["keys"]
        if keys:
            fail(f"{argv[2]}: keys left behind: {sorted(keys)}")
        print(f"ok {pathlib.Path(argv[2]).name}: no keys")
    else:
        fail("usage: compare.py run|folder|keys ...")


if __name__ == "__main__":
    main(sys.argv)
