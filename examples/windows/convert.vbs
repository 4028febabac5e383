' Checks a CSV file with Tovrel and, when it has no errors, converts it into
' an output folder. Run it with the Windows script host:
'
'   cscript //nologo convert.vbs C:\data\kind005.csv 005 1.0 "C:\Program Files\Tovrel\definitions" C:\out
'
' Prints "ok N files" or one line per error: record, column, code. Each
' error also has Message (the code's text) and ColumnName.
Option Explicit
Dim args, converter, e
Set args = WScript.Arguments
If args.Count <> 5 Then
    WScript.Echo "convert.vbs CSVFILE KIND VERSION DEFINITIONS OUTPUTFOLDER"
    WScript.Quit 2
End If
Set converter = CreateObject("Tovrel.Converter")
If converter.Check(args(0), args(1), args(2), args(3)) Then
    If converter.ConvertFile(args(0), args(1), args(2), args(3), "My software", "", args(4)) Then
        WScript.Echo "ok " & converter.WrittenFiles.Count & " files"
        WScript.Quit 0
    End If
End If
For Each e In converter.Errors
    WScript.Echo "record " & e.Row & ", column " & e.Column & ": " & e.Code
Next
WScript.Quit 1
