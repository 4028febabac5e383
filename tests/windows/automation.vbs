' Drives the class Tovrel.Converter from VBScript, as VBA would write the
' calls too, and writes what it saw as one JSON object to a UTF-16 file, for
' compare.py automation.
'
'   cscript //nologo automation.vbs MODE DEFINITIONS KIND VERSION INPUT OUTPUT_JSON [OUTPUT_FOLDER]
'   MODE: check | file | data (the file's text) | lines (an array of its lines)
Option Explicit
Dim args, mode, definitions, kind, version, inputPath, software, producer, fso
Set args = WScript.Arguments
mode = args(0) : definitions = args(1) : kind = args(2) : version = args(3) : inputPath = args(4)
software = "Tovrel example" : producer = ""
Set fso = CreateObject("Scripting.FileSystemObject")

Dim controls, n
controls = ""
For n = 1 To 31
    controls = controls & Chr(n)
Next

Function Quote(text)
    Dim out, i, c
    out = """"
    For i = 1 To Len(text)
        c = Mid(text, i, 1)
        If c = """" Or c = "\" Then
            out = out & "\" & c
        ElseIf c = vbCr Then
            out = out & "\r"
        ElseIf c = vbLf Then
            out = out & "\n"
        ElseIf c = vbTab Then
            out = out & "\t"
        ElseIf InStr(1, controls, c, vbBinaryCompare) > 0 Then
            out = out & "\u" & Right("000" & Hex(Asc(c)), 4)
        Else
            out = out & c
        End If
    Next
    Quote = out & """"
End Function

' The CSV file's text, decoded from the system's code page (Shift_JIS).
Function ReadText(path)
    Dim stream
    Set stream = fso.OpenTextFile(path, 1, False, 0)
    If stream.AtEndOfStream Then ReadText = "" Else ReadText = stream.ReadAll
    stream.Close
End Function

' Its lines as a Variant array, as Split gives them; no last empty line.
Function SplitLines(text)
    Dim list
    list = Split(Replace(Replace(text, vbCrLf, vbLf), vbCr, vbLf), vbLf)
    If UBound(list) >= 0 Then
        If list(UBound(list)) = "" Then ReDim Preserve list(UBound(list) - 1)
    End If
    SplitLines = list
End Function

Dim converter, succeeded
Set converter = CreateObject("Tovrel.Converter")
Select Case mode
    Case "check" : succeeded = converter.Check(inputPath, kind, version, definitions)
    Case "file" : succeeded = converter.ConvertFile(inputPath, kind, version, definitions, software, producer, args(6))
    Case "data" : succeeded = converter.ConvertData(ReadText(inputPath), kind, version, definitions, software, producer)
    Case Else : succeeded = converter.ConvertData(SplitLines(ReadText(inputPath)), kind, version, definitions, software, producer)
End Select

' Item(i) from 0 (the default member), and For Each: both must agree.
Dim errors, parts, i, e, enumerated, docs, d, written, f, text
Set errors = converter.Errors
parts = ""
For i = 0 To errors.Count - 1
    Set e = errors(i)
    If i > 0 Then parts = parts & ","
    parts = parts & "{""row"":" & e.Row & ",""column"":" & e.Column & ",""code"":" & Quote(e.Code) & _
        ",""message"":" & Quote(e.Message) & ",""columnName"":" & Quote(e.ColumnName) & "}"
Next
enumerated = 0
For Each e In errors
    enumerated = enumerated + 1
Next
docs = ""
For Each d In converter.Documents
    If docs <> "" Then docs = docs & ","
    docs = docs & "{""csv"":" & Quote(d.ResultLine) & ",""xml"":" & Quote(d.Xml) & "}"
Next
written = ""
For Each f In converter.WrittenFiles
    If written <> "" Then written = written & ","
    written = written & Quote(f)
Next
If succeeded Then text = "true" Else text = "false"

Dim out
Set out = fso.CreateTextFile(args(5), True, True)
out.Write "{""host"":""VBScript"",""succeeded"":" & text & ",""error"":" & Quote(converter.ErrorText) & _
    ",""errors"":[" & parts & "],""enumeratedErrors"":" & enumerated & ",""documentCount"":" & _
    converter.Documents.Count & ",""documents"":[" & docs & "],""written"":[" & written & "]}"
out.Close
