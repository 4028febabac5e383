#include "AppCommand.h"

#include <atomic>
#include <cstdio>
#include <fstream>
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
#include "LaunchSecret.h"
#include "SystemOpener.h"
#include "UserDataFolder.h"

namespace tovrel::cli {

namespace {

constexpr int kExitSetUp = 3;
constexpr std::chrono::milliseconds kPoll{200};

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

}  // namespace

int AppCommand::Run(const ToolOptions& options) {
    std::atomic<bool> stop{false};
    CancelSignals signals([&stop](int) { stop.store(true); });
    const std::optional<std::string> secret = LaunchSecret::Make();
    if (!secret) {
        std::fprintf(stderr, "tovrel app: %s\n",
                     Say(options.language, "乱数を得られないため起動できません",
                         "cannot start: the system's random source cannot be read"));
        return kExitSetUp;
    }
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
    if (!server.Bind(options.app.port)) {
        std::fprintf(stderr, "tovrel app: %s %d\n",
                     Say(options.language,
                         "次のポートで待ち受けられません:", "cannot listen on 127.0.0.1, port"),
                     options.app.port);
        return kExitSetUp;
    }
    const std::string address = server.Address();
    std::optional<std::filesystem::path> launchPage;
    if (!options.app.noBrowser)
        launchPage = WriteLaunchPage(address, server.Port());
    if (launchPage && SystemOpener::Open(AppPaths::Utf8(*launchPage))) {
        std::fprintf(stderr, "tovrel app: %s\n",
                     Say(options.language,
                         "ブラウザーで画面を開きました。終えるときはページを閉じるか Ctrl-C "
                         "を押してください。",
                         "the page is open in your browser; close it or press Ctrl-C to end"));
    } else {
        std::printf("%s\n", address.c_str());
        std::fflush(stdout);
    }
    std::thread serving([&server] { server.Run(); });
    while (!stop.load()) {
        std::this_thread::sleep_for(kPoll);
        const auto since = server.SinceLastPage();
        if (since && *since > kPageGone)
            break;
    }
    server.Stop();
    serving.join();
    if (launchPage)
        std::filesystem::remove(*launchPage, ec);
    return 0;
}

}  // namespace tovrel::cli
