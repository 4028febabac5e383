// Drives the class Tovrel.Converter from JScript, as a script host does,
// and writes what it saw as one JSON object to a UTF-16 file, for
// compare.py automation.
//
//   cscript //nologo automation.js MODE DEFINITIONS KIND VERSION INPUT OUTPUT_JSON [OUTPUT_FOLDER]
//   MODE: check | file | data (the file's text) | lines (a JScript array of its lines)
var args = WScript.Arguments;
var mode = args(0), definitions = args(1), kind = args(2), version = args(3), input = args(4);
var software = "Tovrel example", producer = "";
var fso = new ActiveXObject("Scripting.FileSystemObject");

function quote(text) {
    var out = "\"";
    for (var i = 0; i < text.length; i++) {
        var c = text.charAt(i), code = text.charCodeAt(i);
        if (c == "\"" || c == "\\") out += "\\" + c;
        else if (c == "\r") out += "\\r";
        else if (c == "\n") out += "\\n";
        else if (c == "\t") out += "\\t";
        else if (code < 0x20) out += "\\u" + ("000" + code.toString(16)).slice(-4);
        else out += c;
    }
    return out + "\"";
}

// The CSV file's text, decoded from the system's code page (Shift_JIS).
function readText(path) {
    var stream = fso.OpenTextFile(path, 1, false, 0);
    var text = stream.AtEndOfStream ? "" : stream.ReadAll();
    stream.Close();
    return text;
}

function lines(text) {
    var list = text.split(/\r\n|\r|\n/);
    if (list.length > 0 && list[list.length - 1] == "") list.pop();
    return list;
}

var converter = new ActiveXObject("Tovrel.Converter");
var succeeded;
if (mode == "check") succeeded = converter.Check(input, kind, version, definitions);
else if (mode == "file")
    succeeded = converter.ConvertFile(input, kind, version, definitions, software, producer, args(6));
else if (mode == "data")
    succeeded = converter.ConvertData(readText(input), kind, version, definitions, software, producer);
else succeeded = converter.ConvertData(lines(readText(input)), kind, version, definitions, software, producer);

var parts = [];
// Item(i) from 0, and For Each through the enumerator: both must agree.
var errors = converter.Errors, byIndex = [];
for (var i = 0; i < errors.Count; i++) {
    var e = errors.Item(i);
    byIndex.push("{\"row\":" + e.Row + ",\"column\":" + e.Column + ",\"code\":" + quote(e.Code) +
                 ",\"message\":" + quote(e.Message) + ",\"columnName\":" + quote(e.ColumnName) + "}");
}
var enumerated = 0;
for (var en = new Enumerator(errors); !en.atEnd(); en.moveNext()) enumerated++;
var documents = converter.Documents, docs = [];
for (var en = new Enumerator(documents); !en.atEnd(); en.moveNext())
    docs.push("{\"csv\":" + quote(en.item().ResultLine) + ",\"xml\":" + quote(en.item().Xml) + "}");
var written = [];
for (var en = new Enumerator(converter.WrittenFiles); !en.atEnd(); en.moveNext()) written.push(quote(en.item()));

var out = fso.CreateTextFile(args(5), true, true);
out.Write("{\"host\":\"JScript\",\"succeeded\":" + (succeeded ? "true" : "false") +
          ",\"error\":" + quote(converter.ErrorText) + ",\"errors\":[" + byIndex.join(",") +
          "],\"enumeratedErrors\":" + enumerated + ",\"documentCount\":" + documents.Count +
          ",\"documents\":[" + docs.join(",") + "],\"written\":[" + written.join(",") + "]}");
out.Close();
