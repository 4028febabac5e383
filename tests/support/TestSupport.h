// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/ErrorCollector.h"

namespace tovrel::test {

// A fresh folder below the temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::u16string u16() const;  // the folder as UTF-16
    // Writes bytes to name inside the folder; returns the full path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;
    std::u16string U16Path(const std::string& name) const;
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string Narrow(const std::u16string& text);  // UTF-16 -> UTF-8
std::u16string Widen(const std::string& utf8);   // UTF-8 -> UTF-16
std::string ToSjis(const std::string& utf8);     // UTF-8 -> code page 932
std::string ReadFileBytes(const std::filesystem::path& path);
// text with the value of every attribute ` name="..."` emptied.
std::string BlankAttribute(std::string text, const std::string& name);
// Every entry of a folder (not below it) by name: the bytes of a file, the
// target of a symbolic link as "-> target", "<folder>" for a folder.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);

// Switches the debug log on into a fresh folder for the life of the object,
// so that a test can look at the records a step writes.
class LogCapture {
public:
    // keepTmpDir: TMPDIR stays on the capture's folder until the capture
    // ends, for code that sets the log up again itself (a new component
    // object, a worker thread's start and end).
    explicit LogCapture(bool keepTmpDir = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const TempDir& dir() const { return dir_; }
    const std::string& path() const { return path_; }
    std::string Content() const { return ReadFileBytes(path_); }  // code page 932
    // True when a record names the method and carries the message (UTF-8).
    bool Has(const std::string& method, const std::string& message) const;

private:
    TempDir dir_;
    std::string path_;
    bool wasOn_;
    std::optional<std::string> savedTmp_;  // restored by the destructor when kept
    bool keptTmp_;
};

// Empties the process-wide collector so that every test starts clean.
// The collector of the objects a test makes and checks itself (a run of the
// component has its own). Tests of one program run one after the other.
ErrorCollector& TestErrors();
void ResetCollector();
// The detail error text of the process-wide collector, as UTF-8.
std::string TakeDetail();

}  // namespace tovrel::test
