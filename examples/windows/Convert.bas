Attribute VB_Name = "TovrelConvert"
' Checks a CSV file with Tovrel from VBA (Excel, Access, ...) and, when it
' has no errors, converts it into an output folder. The host's bitness
' decides the DLL: 32-bit Office needs the x86 package. With a reference to
' "TovrelLib 1.0 Type Library" (Tools > References) the object can be
' declared As TovrelLib.Converter; CreateObject needs no reference.
Option Explicit

' The class id of Tovrel.Converter.
Private Const ConverterClsid As String = "{EDE994DB-3777-4170-9BCD-C584599B03BD}"

' The bundled definitions of the Tovrel that this Office sees: the folder
' "definitions" beside the registered Tovrel.dll (the installers put it
' there), or one level up (the release folder's x86\ and x64\). The
' registry answers in the host's own view, so 32-bit Office finds the x86
' package and 64-bit Office the x64 one. Empty when Tovrel is not
' registered for this host.
Public Function InstalledDefinitions() As String
    Dim shell As Object, files As Object, dll As String, folder As String
    Set shell = CreateObject("WScript.Shell")
    Set files = CreateObject("Scripting.FileSystemObject")
    On Error Resume Next
    dll = shell.RegRead("HKCR\CLSID\" & ConverterClsid & "\InprocServer32\")
    On Error GoTo 0
    InstalledDefinitions = ""
    If dll = "" Then Exit Function
    folder = files.GetParentFolderName(dll)
    If files.FolderExists(files.BuildPath(folder, "definitions")) Then
        InstalledDefinitions = files.BuildPath(folder, "definitions")
    ElseIf files.FolderExists(files.BuildPath(files.GetParentFolderName(folder), "definitions")) Then
        InstalledDefinitions = files.BuildPath(files.GetParentFolderName(folder), "definitions")
    End If
End Function

Public Sub ConvertCertificates()
    Dim converter As Object
    Dim e As Object
    Dim definitions As String
    definitions = InstalledDefinitions()
    If definitions = "" Then
        Debug.Print "Tovrel is not installed for this Office (install the x86 package for 32-bit Office)"
        Exit Sub
    End If
    Set converter = CreateObject("Tovrel.Converter")
    If converter.Check("C:\data\kind005.csv", "005", "1.0", definitions) Then
        If converter.ConvertFile("C:\data\kind005.csv", "005", "1.0", definitions, _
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
