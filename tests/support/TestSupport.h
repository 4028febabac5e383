// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>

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

private:
    std::filesystem::path path_;
};

std::string Narrow(const std::u16string& text);  // UTF-16 -> UTF-8
std::u16string Widen(const std::string& utf8);   // UTF-8 -> UTF-16
std::string ToSjis(const std::string& utf8);     // UTF-8 -> code page 932
std::string ReadFileBytes(const std::filesystem::path& path);

// Empties the process-wide collector so that every test starts clean.
void ResetCollector();
// The detail error text of the process-wide collector, as UTF-8.
std::string TakeDetail();

}  // namespace tovrel::test
