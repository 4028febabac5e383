// Tests of the COM shell and the Windows platform layer that need the
// shell linked in rather than loaded as a DLL: allocation failures are
// injected into this program's own operator new.
#include <cstdio>
#include <new>
#include <string>

#include <tovrel/component/CDICsvConvXML.h>
#include <tovrel/platform/CodePage932.h>
#include "component/com/ClassFactory.h"
#include "component/com/ModuleState.h"
#include "platform/AppendOnlyFile.h"
#include "platform/FileNameKey.h"
#include "platform/FileSystem.h"

namespace {

// While set, every nothrow allocation fails (the object allocation of the
// class factory is one).
bool gFailNothrowAllocations = false;

int gFailures = 0;

void Expect(bool passed, const std::string& what) {
    std::printf("%s %s\n", passed ? "ok" : "FAIL", what.c_str());
    if (!passed)
        ++gFailures;
}

void ClassFactoryReportsOutOfMemory() {
    tovrel::ClassFactory& factory = tovrel::ClassFactory::Instance();
    void* object = &factory;  // must come back null
    gFailNothrowAllocations = true;
    const HRESULT hr = factory.CreateInstance(nullptr, IID_CDICsvConvXML, &object);
    gFailNothrowAllocations = false;
    Expect(hr == E_OUTOFMEMORY && object == nullptr,
           "CreateInstance without memory gives E_OUTOFMEMORY and no object");
    Expect(tovrel::ModuleState::CanUnload(), "and no object is left alive");

    IUnknown* created = nullptr;
    Expect(SUCCEEDED(
               factory.CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&created))) &&
               created != nullptr,
           "CreateInstance with memory works");
    Expect(!tovrel::ModuleState::CanUnload(), "an object keeps the module loaded");
    if (created != nullptr)
        created->Release();
    Expect(tovrel::ModuleState::CanUnload(), "the last release lets it go");
}

void FileNamesCompareWithoutCase() {
    namespace FileNameKey = tovrel::FileNameKey;
    Expect(FileNameKey::Of(u"Doc_00001.xml") == FileNameKey::Of(u"doc_00001.XML"),
           "file names differing in case name one file");
    Expect(FileNameKey::Of(u"\xFF21.xml") == FileNameKey::Of(u"\xFF41.xml"),
           "full-width letters too");
    Expect(FileNameKey::Of(u"a.xml") != FileNameKey::Of(u"b.xml"), "other names stay apart");
}

void PathsTakeBothSeparators() {
    namespace FileSystem = tovrel::FileSystem;
    Expect(FileSystem::Join(u"C:\\out", u"a.xml") == u"C:\\out\\a.xml", "Join adds a backslash");
    Expect(FileSystem::Join(u"C:/out/", u"a.xml") == u"C:/out/a.xml", "Join keeps a slash");
    Expect(FileSystem::FolderOf(u"C:/out\\sub/a.xml") == u"C:/out\\sub", "FolderOf takes both");
    const std::string temp = FileSystem::TempFolderPath();
    Expect(!temp.empty() && temp.back() == '\\', "the temporary folder ends with a backslash");
}

// The debug log's folder and file: a temporary folder whose name neither
// code page 932 nor 1252 can spell (a user's name, say) is still found and
// written to.
void TemporaryFolderKeepsEveryName() {
    namespace FileSystem = tovrel::FileSystem;
    wchar_t base[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 2, base);
    const std::wstring folder = std::wstring(base, length) + L"tovrel-\u65E5\u00E9";
    CreateDirectoryW(folder.c_str(), nullptr);
    wchar_t saved[MAX_PATH + 2] = {};
    const DWORD savedLength = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 2);
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    const std::string temp = FileSystem::TempFolderPath();
    SetEnvironmentVariableW(L"TMP", savedLength > 0 ? saved : nullptr);
    const std::wstring log = folder + L"\\log.txt";
    DeleteFileW(log.c_str());
    Expect(tovrel::AppendOnlyFile::Append(temp + "log.txt", "record"),
           "a record goes into a temporary folder named in neither code page");
    Expect(GetFileAttributesW(log.c_str()) != INVALID_FILE_ATTRIBUTES, "under its own name");
    DeleteFileW(log.c_str());
    RemoveDirectoryW(folder.c_str());
}

// Invalid code page 932 input is replaced as on every system: a cut-off
// lead byte by U+FFFD alone, the next byte staying a character of its own.
void CodePageReplacesInvalidInput() {
    namespace CodePage932 = tovrel::CodePage932;
    Expect(CodePage932::ToWide("a\x81,b") == u"a\xFFFD,b", "a lead byte before a comma");
    Expect(CodePage932::ToWide("\x82\xA0") == u"\x3042", "a two-byte character");
    Expect(CodePage932::ToWide("\x81") == u"\xFFFD", "a lead byte at the end");
    Expect(CodePage932::ToAnsi(u"\x3042\xD83D\xDE00x") == "\x82\xA0?x",
           "a character outside the code page is one '?'");
    Expect(CodePage932::AnsiSize(u"\x3042\xD83D\xDE00x") == 4, "and counts as one byte");
}

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gFailNothrowAllocations)
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

int main() {
    tovrel::ModuleState::SetModule(GetModuleHandleW(nullptr));
    ClassFactoryReportsOutOfMemory();
    FileNamesCompareWithoutCase();
    PathsTakeBothSeparators();
    TemporaryFolderKeepsEveryName();
    CodePageReplacesInvalidInput();
    std::printf("%s: %d failed\n", gFailures == 0 ? "unit ok" : "unit FAILED", gFailures);
    return gFailures == 0 ? 0 : 1;
}
