#include "AppCommand.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "AppPaths.h"
#include "AppServer.h"
#include "CancelSignals.h"
#include "Desktop.h"
#include "LaunchSecret.h"
#include "UserDataFolder.h"

namespace tovrel::cli {

namespace {

constexpr int kExitSetUp = 3;
constexpr std::chrono::milliseconds kPoll{200};
// How long the opener may take to say that it failed.
constexpr std::chrono::seconds kOpenerAnswer{5};

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A page of the owner's alone that sends the browser on to the address: the
// opener and the browser are started with this file's name, so that the
// secret never stands in a command line, which other users may read.
std::optional<std::filesystem::path> WriteLaunchPage(const std::string& address, int port) {
    const std::optional<std::filesystem::path> folder = UserDataFolder::Sub("launch");
    if (!folder)
        return std::nullopt;
    const std::filesystem::path file = *folder / ("open-" + std::to_string(port) + ".html");
    const std::string page =
        "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<meta "
        "http-equiv=\"refresh\" content=\"0;url=" +
        address + "\">\n<title>Tovrel</title>\n<a href=\"" + address + "\">Tovrel</a>\n";
#ifdef _WIN32
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << page;
    if (!out)
        return std::nullopt;
#else
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size());
    ::close(fd);
    if (!written)
        return std::nullopt;
#endif
    return file;
}

// Opens the page with the system's opener, on a thread of its own: the
// opener may stay until the browser ends. False when it failed at once.
bool OpenInBrowser(const std::filesystem::path& page) {
    auto opened = std::make_shared<std::promise<bool>>();
    std::future<bool> result = opened->get_future();
    std::thread([opened, name = AppPaths::Utf8(page)] {
        opened->set_value(Desktop::Open(name));
    }).detach();
    return result.wait_for(kOpenerAnswer) == std::future_status::timeout || result.get();
}

}  // namespace

int AppCommand::Run(const ToolOptions& options) {
    if (const std::optional<int> status = Start(options))
        return *status;
    std::fprintf(stderr, "tovrel app: %s\n",
                 Say(options.language, "画面のサーバーを 127.0.0.1 で起動できません",
                     "cannot start the screen's server on 127.0.0.1"));
    return kExitSetUp;
}

std::optional<int> AppCommand::Start(const ToolOptions& options) {
    std::atomic<bool> stop{false};
    CancelSignals signals([&stop](int) { stop.store(true); });
    const std::optional<std::string> secret = LaunchSecret::Make();
    if (!secret)
        return std::nullopt;
    AppSettings settings;
    settings.definitions = PathOf(options.definitions);
    settings.language = options.language;
    if (!options.csvFile.empty())
        settings.startFile = PathOf(options.csvFile);
    settings.kind = options.kind;
    settings.formVersion = options.formVersion;
    std::error_code ec;
    settings.workingFolder = std::filesystem::current_path(ec);
    settings.journals = UserDataFolder::Sub("journal");
    AppServer server(std::move(settings), *secret);
    if (!server.Bind(options.app.port))
        return std::nullopt;
    std::thread serving([&server] { server.Run(); });
    const std::string address = server.Address();
    std::optional<std::filesystem::path> launchPage;
    if (!options.app.noBrowser)
        launchPage = WriteLaunchPage(address, server.Port());
    const bool opened = launchPage && OpenInBrowser(*launchPage);
    if (opened) {
        std::fprintf(stderr, "tovrel app: %s\n",
                     Say(options.language,
                         "ブラウザーで画面を開きました。終えるときはページを閉じるか Ctrl-C "
                         "を押してください。",
                         "the page is open in your browser; close it or press Ctrl-C to end"));
    } else {
        std::printf("%s\n", address.c_str());
        std::fflush(stdout);
    }
    const auto started = std::chrono::steady_clock::now();
    while (!stop.load()) {
        std::this_thread::sleep_for(kPoll);
        const auto since = server.SinceLastPage();
        if (since && *since > kPageGone)
            break;
        if (!since && opened && std::chrono::steady_clock::now() - started > kFirstPage)
            break;
    }
    server.Stop();
    serving.join();
    if (launchPage)
        std::filesystem::remove(*launchPage, ec);
    return 0;
}

}  // namespace tovrel::cli
