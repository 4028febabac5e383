Attribute VB_Name = "TovrelConvert"
' Checks a CSV file with Tovrel from VBA (Excel, Access, ...) and, when it
' has no errors, converts it into an output folder. The host's bitness
' decides the DLL: 32-bit Office needs the x86 package. With a reference to
' "TovrelLib 1.0 Type Library" (Tools > References) the object can be
' declared As TovrelLib.Converter; CreateObject needs no reference.
Option Explicit

Public Sub ConvertCertificates()
    Const Definitions As String = "C:\Program Files\Tovrel\definitions"
    Dim converter As Object
    Dim e As Object
    Set converter = CreateObject("Tovrel.Converter")
    If converter.Check("C:\data\kind005.csv", "005", "1.0", Definitions) Then
        If converter.ConvertFile("C:\data\kind005.csv", "005", "1.0", Definitions, _
                                 "My software", "", "C:\out") Then
            Debug.Print "ok "; converter.WrittenFiles.Count; " files"
            Exit Sub
        End If
    End If
    For Each e In converter.Errors
        Debug.Print "record "; e.Row; ", column "; e.Column; " ("; e.ColumnName; "): "; _
                    e.Code; " "; e.Message
    Next
End Sub
