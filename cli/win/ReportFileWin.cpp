// ReportFile on Windows: the same rules as on Linux (see ReportFile.h),
// through the system's wide-character calls. What stands for a file's
// identity is its volume and file index; a read-only file is one the
// caller may not replace.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

#include <tovrel/platform/Utf8.h>
#include <tovrel/platform/win/WindowsHeaders.h>
#include "ReportFile.h"

namespace tovrel::cli {

namespace {

// Enough of a page to hold its head.
constexpr DWORD kHeadSize = 4096;
// The number of random names tried for the temporary file.
constexpr int kTemporaryAttempts = 100;

// A page of this tool: the generator line, or the head every page has
// carried so far (its security policy and a title naming the tool).
constexpr std::string_view kGenerator = "<meta name=\"generator\" content=\"tovrel";
constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';";
constexpr std::string_view kTitle = "\n<title>tovrel ";

// The generator line may stand anywhere in the head, but the older form must begin at the first
// byte and also hold the title. A page whose marks lie beyond the first kHeadSize bytes is not
// recognised.
bool IsOurPage(std::string_view head) {
    return head.find(kGenerator) != std::string_view::npos ||
           (head.starts_with(kPageStart) && head.find(kTitle) != std::string_view::npos);
}

// wchar_t is 16 bits on Windows, so the UTF-16 units are copied one for one and surrogate pairs
// stay whole.
std::wstring Wide(const std::string& utf8) {
    const std::u16string text = Utf8::ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

// The system's text for an error code.
std::string ErrorText(DWORD error) {
    char text[256] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    // A failed call returns length 0, which leads to the plain form, such as "error 5". The
    // system's line end and full stop are cut so that the text can stand inside a message.
    std::string out(text, length);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.'))
        out.pop_back();
    return out.empty() ? "error " + std::to_string(error) : out;
}

// Owns a handle for a scope. The empty value is INVALID_HANDLE_VALUE, which CreateFileW returns on
// failure, not null; copying is barred because two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The entry's identity (volume, index) when it can be opened.
bool IdentityOf(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(file, &info) != 0;
}

// A file index is unique only within its volume, so the volume's serial number must match too.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// A short file gives a short head and a failed read an empty one, which IsOurPage rejects.
std::string ReadHead(HANDLE file) {
    std::string head(kHeadSize, '\0');
    DWORD read = 0;
    if (!ReadFile(file, head.data(), kHeadSize, &read, nullptr))
        read = 0;
    head.resize(read);
    return head;
}

// Whether the report may go to its place; earlier is set when an earlier
// report is there.
bool CheckPlace(const std::string& path, const std::string& csvPath, bool& earlier,
                std::string& problem) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only a missing file counts as a free place. A missing parent folder gives a different
        // error and is reported as a problem.
        if (error == ERROR_FILE_NOT_FOUND)
            return true;  // a new report
        problem = ErrorText(error);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "it is a folder";
        return false;
    }
    // Sharing everything lets the check open a file that others have open for writing or deletion,
    // and does not lock them out.
    const Handle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        problem = ErrorText(GetLastError());
        return false;
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        problem = "it is not a regular file";
        return false;
    }
    BY_HANDLE_FILE_INFORMATION report{};
    BY_HANDLE_FILE_INFORMATION csv{};
    // Comparing identities rather than names also catches the CSV file under another spelling or
    // through a hard link. With no CSV path, or when either identity cannot be read, the decision
    // is left to the page test below.
    if (!csvPath.empty() && IdentityOf(file.get(), report)) {
        const Handle csvFile(CreateFileW(Wide(csvPath).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (csvFile.get() != INVALID_HANDLE_VALUE && IdentityOf(csvFile.get(), csv) &&
            SameFile(report, csv)) {
            problem = "it is the CSV file";
            return false;
        }
    }
    if (!IsOurPage(ReadHead(file.get()))) {
        problem = "it is not a report written by tovrel";
        return false;
    }
    // The rule every file this system replaces follows on Windows.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        problem = ErrorText(ERROR_ACCESS_DENIED);
        return false;
    }
    earlier = true;
    return true;
}

// Always 16 digits with leading zeros, so a caller can cut a fixed number of them; the 17th char
// holds the terminator.
std::string HexNumber(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// Nothing but the first write error's code, taken from the stream.
struct ReportSink {
    int error = 0;
};

ReportFile::ReportFile(std::string path, std::string temporary, std::unique_ptr<ReportSink> sink,
                       std::FILE* stream, std::optional<Earlier> earlier)
    : path_(std::move(path)),
      temporary_(std::move(temporary)),
      sink_(std::move(sink)),
      stream_(stream),
      earlier_(earlier) {}

// The temporary name is exchanged for an empty one because a moved-from string may keep its text:
// the other object's destructor would then delete the file that now belongs to this one.
ReportFile::ReportFile(ReportFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, std::string())),
      sink_(std::move(other.sink_)),
      stream_(std::move(other.stream_)),
      earlier_(other.earlier_) {}

// This object's own unfinished file is discarded before the other's is taken over. Without the
// self-assignment test, that step would delete the very file to be kept.
ReportFile& ReportFile::operator=(ReportFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        temporary_ = std::exchange(other.temporary_, std::string());
        sink_ = std::move(other.sink_);
        stream_ = std::move(other.stream_);
        earlier_ = other.earlier_;
    }
    return *this;
}

ReportFile::~ReportFile() {
    Discard();
}

// The stream goes first: the file was opened without sharing, so Windows refuses to delete it
// while it is open. Clearing the name makes a second call harmless, as when the destructor follows
// Abandon.
void ReportFile::Discard() {
    stream_.reset();
    if (!temporary_.empty())
        DeleteFileW(Wide(temporary_).c_str());
    temporary_.clear();
}

// Checks the place, then opens a temporary file beside it for the caller to write; the place
// itself is left untouched until Commit or Abandon. On failure nothing is returned and problem
// says why.
std::optional<ReportFile> ReportFile::Open(const std::string& path, const std::string& csvPath,
                                           std::string& problem) {
    bool earlier = false;
    if (!CheckPlace(path, csvPath, earlier, problem))
        return std::nullopt;
    std::random_device device;
    std::mt19937_64 random((uint64_t{device()} << 32) ^ device());
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        // Six hex digits are added to the full path: for report.html, a number starting 3fa9c1
        // gives report.html.3fa9c1. Staying in the same folder lets Commit finish with a move
        // within one volume.
        const std::string temporary = path + "." + HexNumber(random()).substr(0, 6);
        const HANDLE handle = CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // CREATE_NEW refuses a name that exists, so a clash just tries another number. Other
            // errors, such as a denied folder, would not be cured by a new name and end the
            // search.
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            problem = ErrorText(error);
            return std::nullopt;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
        if (stream == nullptr) {
            // errno is read before the clean-up calls can change it. Once _open_osfhandle succeeds
            // the descriptor owns the handle, so just one of the two is closed, and only then can
            // the file be deleted.
            problem = std::strerror(errno);
            if (fd >= 0)
                _close(fd);
            else
                CloseHandle(handle);
            DeleteFileW(Wide(temporary).c_str());
            return std::nullopt;
        }
        std::optional<Earlier> checked;
        // Only the presence of the value matters here: it tells RemoveEarlier that a report stood
        // at the place when Open looked.
        if (earlier)
            checked = Earlier{};
        return ReportFile(path, temporary, std::make_unique<ReportSink>(), stream, checked);
    }
    problem = ErrorText(ERROR_FILE_EXISTS);
    return std::nullopt;
}

// Closes the temporary file and moves it onto the target. The stream is released from its owner so
// that fclose's result can be checked: buffered text may fail to reach the disk only at that
// point. The file must be closed before the move in any case.
bool ReportFile::Commit(std::string& problem) {
    std::FILE* stream = stream_.release();
    const bool writeFailed = stream == nullptr || std::ferror(stream) != 0;
    if (writeFailed && sink_)
        sink_->error = errno;
    const bool closeFailed = stream != nullptr && std::fclose(stream) != 0;
    if (writeFailed || closeFailed) {
        problem = WriteProblem("write error");
        RemoveEarlier();
        return false;  // the destructor removes the temporary file
    }
    const std::wstring target = Wide(path_);
    // Looked at again because the place may have changed since Open.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "it is a folder";
        return false;
    }
    // Without the replace flag the move would fail whenever an earlier report is there.
    if (!MoveFileExW(Wide(temporary_).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        problem = ErrorText(GetLastError());
        RemoveEarlier();
        return false;
    }
    // The temporary name no longer exists; clearing it leaves the destructor nothing to delete.
    temporary_.clear();
    return true;
}

std::string ReportFile::WriteProblem(const char* fallback) const {
    return sink_ && sink_->error != 0 ? std::strerror(sink_->error) : fallback;
}

// Gives up the report: the temporary file goes, and so does an earlier report that Open found.
// problem becomes empty when no write error was recorded.
void ReportFile::Abandon(std::string& problem) {
    problem = WriteProblem("");
    Discard();
    RemoveEarlier();
}

// Windows has no cheap identity to keep from Open: the file at the place is
// removed when it is still a report of this tool.
void ReportFile::RemoveEarlier() const {
    // When Open found the place free, a file that has appeared there since is left alone.
    if (!earlier_)
        return;
    const std::wstring target = Wide(path_);
    bool ours = false;
    {
        // The inner block closes the handle before the deletion; while it stayed open, the file
        // would only be marked for deletion.
        const Handle file(CreateFileW(target.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ours = file.get() != INVALID_HANDLE_VALUE && IsOurPage(ReadHead(file.get()));
    }
    if (ours)
        DeleteFileW(target.c_str());
}

}  // namespace tovrel::cli
