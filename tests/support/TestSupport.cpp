#include "TestSupport.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/QoCValidResult.h"
#include "platform/CodePage932.h"
#include "platform/Utf8.h"

namespace tovrel::test {

TempDir::TempDir() {
    std::random_device rd;
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path base = (tmp && *tmp) ? tmp : "/tmp";
    for (int attempt = 0;; ++attempt) {
        path_ = base / ("tovrel-test-" + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(path_, ec)) break;
        // Only a name that is taken is worth another try.
        if (ec || attempt > 100)
            throw std::runtime_error("cannot create a test folder in " + base.string());
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore permissions a test may have taken away so the folder can go.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::u16string TempDir::u16() const { return Widen(path_.string()); }

std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = path_ / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::u16string TempDir::U16Path(const std::string& name) const {
    return Widen((path_ / name).string());
}

std::string Narrow(const std::u16string& text) { return Utf8::FromUtf16(text); }
std::u16string Widen(const std::string& utf8) { return Utf8::ToUtf16(utf8); }
std::string ToSjis(const std::string& utf8) { return CodePage932::ToAnsi(Utf8::ToUtf16(utf8)); }

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void ResetCollector() { QoCValidResult::ReleaseInstance(); }

std::string TakeDetail() { return Narrow(QoCValidResult::GetInstance().TakeDetailErrorInfo()); }

}  // namespace tovrel::test
