// The calls the page makes, in JSON: open a file (by path or dropped),
// show a session, edit, delete, undo, redo, take another kind or version,
// save and convert. Knows nothing of HTTP (AppServer carries the calls), so
// that each call can be tested on its own.
//
// Any thread: each call locks the session it uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "AppEngine.h"
#include "SessionStore.h"

namespace tovrel::cli {

struct ApiReply {
    int status = 200;
    nlohmann::json body;
};

class AppApi {
public:
    // working: where a dropped file's copies go by default.
    AppApi(const AppEngine& engine, SessionStore& sessions, std::filesystem::path working);

    // POST open {"path"}: a file on disk.
    ApiReply OpenPath(const nlohmann::json& request);
    // POST upload: a dropped file's bytes under its name.
    ApiReply Upload(const std::string& name, std::string bytes);
    // GET session: the session (records too when asked).
    ApiReply Show(const std::string& id, bool records);
    // POST on a session: "edit" {"record","column","value"}, "delete"
    // {"record"}, "undo", "redo", "configure" {"kind","formVersion"}, "save"
    // {"path"?, "replace"?}, "convert" {"folder"?, "software", "producer"?},
    // "journal" {"restore"}, "open-folder".
    ApiReply Act(const std::string& id, const std::string& action, const nlohmann::json& request);

private:
    ApiReply Opened(const std::string& key, std::string bytes, const std::filesystem::path& path,
                    const std::string& name, const nlohmann::json& request);
    ApiReply Edit(OpenSession& open, const std::string& action, const nlohmann::json& request);
    ApiReply Save(OpenSession& open, const nlohmann::json& request);
    ApiReply Convert(OpenSession& open, const nlohmann::json& request);
    ApiReply Journal(OpenSession& open, const nlohmann::json& request);
    // Applies one journalled or requested step; the refusal's reply when it
    // was not made. An undo or redo learns the record it changed.
    std::optional<ApiReply> Step(OpenSession& open, nlohmann::json& step);
    std::filesystem::path FolderOf(const CsvSession& session) const;

    const AppEngine& engine_;
    SessionStore& sessions_;
    const std::filesystem::path working_;
};

}  // namespace tovrel::cli
