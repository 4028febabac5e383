// Creates both classes by each of their ProgIDs, as a script's
// CreateObject does, and calls a member of each object; prints one line
// per ProgID ("ok NAME" or "FAIL NAME: why").
//
//   cscript //nologo progids.js
var names = ["qlv.CDCCsvConvXML.1", "qlv.CDCCsvConvXML", "Tovrel.Converter.1", "Tovrel.Converter"];
var failed = 0;
for (var i = 0; i < names.length; i++) {
    try {
        var object = new ActiveXObject(names[i]);
        // A new object has no error text yet.
        var text = names[i].indexOf("qlv.") == 0 ? object.GetError() : object.ErrorText;
        if (text !== "") throw new Error("a new object's error text is [" + text + "]");
        WScript.Echo("ok " + names[i]);
    } catch (e) {
        WScript.Echo("FAIL " + names[i] + ": " + e.message);
        failed++;
    }
}
WScript.Quit(failed == 0 ? 0 : 1);
