/*
 * Gives tests temporary folders, text conversions, folder snapshots, a captured debug log and one
 * shared error collector. LogCapture builds on TempDir: it points TMPDIR at its own folder, starts
 * the log there and reads the file back. The environment variables and the collector belong to the
 * whole process, so tests using them must not run at the same time.
 */
#include "TestSupport.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

#include <tovrel/platform/CodePage932.h>
#include <tovrel/platform/Utf8.h>
#include "common/DebugLog.h"
#include "common/ErrorCollector.h"

namespace tovrel::test {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tovrel-test-XXXXXX";
    // mkdtemp overwrites the X characters in place, so pattern holds the real folder name
    // afterwards. An empty TMPDIR counts as unset.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a test folder from " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    namespace fs = std::filesystem;
    // Errors go into ec because an exception leaving a destructor would end the program.
    std::error_code ec;
    // Give back the permissions a test took away, so that everything can go.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The folder gets its permissions back before increment tries to enter it. Links are left
        // out since the change would follow them to a folder outside.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

std::u16string TempDir::u16() const {
    return Widen(path_.string());
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = path_ / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::u16string TempDir::U16Path(const std::string& name) const {
    return Widen((path_ / name).string());
}

std::string Narrow(const std::u16string& text) {
    return Utf8::FromUtf16(text);
}
std::u16string Widen(const std::string& utf8) {
    return Utf8::ToUtf16(utf8);
}
std::string ToSjis(const std::string& utf8) {
    return CodePage932::ToAnsi(Utf8::ToUtf16(utf8));
}

std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Tested first because is_directory follows links and would report a link to a folder as a
        // folder.
        if (entry.is_symlink())
            entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "<folder>";
        else
            entries[name] = ReadFileBytes(entry.path());
    }
    return entries;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// Keeps an unset variable apart from an empty one.
void RestoreTmpDir(const std::optional<std::string>& saved) {
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

}  // namespace

LogCapture::LogCapture(bool keepTmpDir)
    : wasOn_(std::getenv("TOVREL_OUTPUT") != nullptr), keptTmp_(keepTmpDir) {
    // Copied into a string because setenv may invalidate the pointer from getenv.
    if (const char* tmp = std::getenv("TMPDIR"))
        savedTmp_ = tmp;
    ::setenv("TMPDIR", dir_.path().c_str(), 1);
    ::setenv("TOVREL_OUTPUT", "1", 1);
    // Both variables must be set before this, and the path is read after it.
    DebugLog::Init();
    path_ = DebugLog::LogPath();
    if (!keptTmp_)
        RestoreTmpDir(savedTmp_);
}

LogCapture::~LogCapture() {
    if (!wasOn_)
        ::unsetenv("TOVREL_OUTPUT");
    // Runs before the member dir_ removes its folder, so TMPDIR does not stay on a deleted one.
    if (keptTmp_)
        RestoreTmpDir(savedTmp_);
}

bool LogCapture::Has(const std::string& method, const std::string& message) const {
    // Has("Run", "ok") looks for "Run--", a line break, "ok" and another line break. The message
    // must fill its line to the end, but the method may be just the end of a longer name.
    return Content().find(method + "--\n" + ToSjis(message) + "\n") != std::string::npos;
}

ErrorCollector& TestErrors() {
    static ErrorCollector errors;
    return errors;
}

void ResetCollector() {
    TestErrors().Clear();
}

std::string TakeDetail() {
    return Narrow(TestErrors().TakeDetailText());
}

std::string BlankAttribute(std::string text, const std::string& name) {
    // The leading space keeps a longer name with the same ending from matching: for id, ` id="7"
    // uid="8"` becomes ` id="" uid="8"`. A value without a closing quote stays as it is.
    const std::string start = " " + name + "=\"";
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const size_t value = at + start.size();
        const size_t end = text.find('"', value);
        if (end == std::string::npos)
            break;
        text.erase(value, end - value);
    }
    return text;
}

}  // namespace tovrel::test
