// The app's HTTP server on 127.0.0.1: serves the page and answers its
// calls (open, edit, undo, save, convert, ...) in JSON. Every request
// passes the RequestGuard first; the page's files come from PageAssets.
//
// Bind, then Run on one thread; Stop and the accessors from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "AppEngine.h"
#include "RequestGuard.h"
#include "SessionStore.h"
#include "ToolLanguage.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tovrel::cli {

struct AppSettings {
    std::filesystem::path definitions;
    Language language = Language::kJapanese;
    // The file to open first (the tool's CSVFILE); empty for none.
    std::filesystem::path startFile;
    std::string kind, formVersion;  // for startFile; empty: taken from the file
    // Where a dropped file's saved copy and conversion go by default.
    std::filesystem::path workingFolder;
    // Where the journals go; none: edits are not journalled (the page says so).
    std::optional<std::filesystem::path> journals;
};

class AppServer {
public:
    AppServer(AppSettings settings, std::string secret);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    // Listens on 127.0.0.1 at the port (0: one the system chooses); false
    // when it cannot.
    bool Bind(int port);
    int Port() const { return port_; }
    // The address of the page, with the secret.
    std::string Address() const;
    // Answers requests until Stop.
    void Run();
    void Stop();
    // How long ago a page last said it is open; nothing before the first.
    std::optional<std::chrono::steady_clock::duration> SinceLastPage() const;

private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    void Answer(const std::string& method, const std::string& path, const httplib::Request& request,
                httplib::Response& response);

    AppSettings settings_;
    std::string secret_;
    int port_ = 0;
    std::unique_ptr<RequestGuard> guard_;  // made once the port is known
    AppEngine engine_;
    SessionStore sessions_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<int64_t> lastPage_{0};  // steady_clock ticks of the last heartbeat; 0 none
    std::string startSession_;          // the session of startFile; set before Run
    nlohmann::json startProblem_;       // why startFile could not be opened; set before Run
};

}  // namespace tovrel::cli
