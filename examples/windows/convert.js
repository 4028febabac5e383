// Checks a CSV file with Tovrel and, when it has no errors, converts it into
// an output folder. Run it with the Windows script host:
//
//   cscript //nologo convert.js C:\data\kind005.csv 005 1.0 "C:\Program Files\Tovrel\definitions" C:\out
//
// Prints "ok N files" or one line per error: record, column, code. Each
// error also has Message (the code's text) and ColumnName.
var args = WScript.Arguments;
if (args.length != 5) {
    WScript.Echo("convert.js CSVFILE KIND VERSION DEFINITIONS OUTPUTFOLDER");
    WScript.Quit(2);
}
var converter = new ActiveXObject("Tovrel.Converter");
if (converter.Check(args(0), args(1), args(2), args(3)) &&
    converter.ConvertFile(args(0), args(1), args(2), args(3), "My software", "", args(4))) {
    WScript.Echo("ok " + converter.WrittenFiles.Count + " files");
    WScript.Quit(0);
}
for (var e = new Enumerator(converter.Errors); !e.atEnd(); e.moveNext()) {
    var error = e.item();
    WScript.Echo("record " + error.Row + ", column " + error.Column + ": " + error.Code);
}
WScript.Quit(1);
