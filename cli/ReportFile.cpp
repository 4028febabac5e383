#include "ReportFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <tovrel/atomic_write.h>

namespace tovrel::cli {

namespace {

namespace fs = std::filesystem;

// Enough of a page to hold its head.
constexpr size_t kHeadSize = 4096;

// A page of this tool: the generator line, or the head every page has
// carried so far (its security policy and a title naming the tool).
constexpr std::string_view kGenerator = "<meta name=\"generator\" content=\"tovrel";
constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';";
constexpr std::string_view kTitle = "\n<title>tovrel ";

fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

bool IsOurPage(std::string_view head) {
    return head.find(kGenerator) != std::string_view::npos ||
           (head.starts_with(kPageStart) && head.find(kTitle) != std::string_view::npos);
}

// The head of the file at path; nothing when it cannot be opened.
std::optional<std::string> ReadHead(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string head(kHeadSize, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

// Why an entry that is there may not be replaced by the report; nothing
// when it may. A regular file, links followed, that is not the CSV file
// and is a page of this tool.
std::optional<std::string> RefusalOf(const fs::path& place, const fs::file_status& status,
                                     const std::string& csvPath) {
    if (status.type() == fs::file_type::directory)
        return "it is a folder";
    if (status.type() != fs::file_type::regular)
        return "it is not a regular file";
    std::error_code error;
    if (!csvPath.empty() && fs::equivalent(place, PathOf(csvPath), error))
        return "it is the CSV file";
    errno = 0;
    const std::optional<std::string> head = ReadHead(place);
    if (!head)
        return std::string(std::strerror(errno != 0 ? errno : EACCES));
    if (!IsOurPage(*head))
        return "it is not a report written by tovrel";
    return std::nullopt;
}

// A file can be created in the report's folder: one is made and removed.
bool FolderTakesFilesOf(const std::string& path, std::string& problem) {
    const WriteOutcome probe = FolderTakesFiles(PathOf(path).parent_path());
    if (!probe.ok)
        problem = probe.reason;
    return probe.ok;
}

}  // namespace

std::optional<ReportFile> ReportFile::Open(const std::string& path, const std::string& csvPath,
                                           std::string& problem) {
    const fs::path place = PathOf(path);
    std::error_code error;
    const fs::file_status status = fs::status(place, error);
    const bool earlier = status.type() != fs::file_type::not_found;
    if (earlier) {
        if (error && status.type() == fs::file_type::none) {
            problem = error.message();
            return std::nullopt;
        }
        if (std::optional<std::string> refusal = RefusalOf(place, status, csvPath)) {
            problem = std::move(*refusal);
            return std::nullopt;
        }
        // The rule every file this system replaces follows (root included).
        const WriteOutcome replaceable = MayReplaceFile(place);
        if (!replaceable.ok) {
            problem = replaceable.reason;
            return std::nullopt;
        }
    }
    if (!FolderTakesFilesOf(path, problem))
        return std::nullopt;
    return ReportFile(path, earlier);
}

bool ReportFile::Commit(std::string& problem) {
    // Whatever took the place during the run: the write goes over a
    // regular file (or a link, which is replaced itself), never over a
    // device or a folder.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(PathOf(path_), error);
    if (status.type() == fs::file_type::directory) {
        problem = "it is a folder";
        return false;
    }
    if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular &&
        status.type() != fs::file_type::symlink && status.type() != fs::file_type::none) {
        problem = "it is not a regular file";
        return false;
    }
    const WriteOutcome written = WriteFileAtomically(PathOf(path_), page_, true);
    std::string().swap(page_);
    if (!written.ok) {
        // The system's reason, as the tool has always given it.
        problem = written.reason;
        RemoveEarlier();
        return false;
    }
    return true;
}

void ReportFile::Abandon(std::string& problem) {
    problem.clear();
    std::string().swap(page_);
    RemoveEarlier();
}

void ReportFile::RemoveEarlier() const {
    if (!earlier_)
        return;
    const fs::path place = PathOf(path_);
    std::error_code error;
    if (fs::symlink_status(place, error).type() != fs::file_type::regular)
        return;
    const std::optional<std::string> head = ReadHead(place);
    if (head && IsOurPage(*head))
        fs::remove(place, error);
}

}  // namespace tovrel::cli
