/*
 * Turns the requests of a page into work on open CSV sessions, and each outcome into an HTTP-like
 * status with a JSON body. OpenPath and Upload both end in Opened, which hands the bytes to the
 * session store; later requests find the session by its id. Act takes the session's lock and
 * passes control to Journal, Save, Convert or Edit, so these run with the lock already held and
 * must not take it again. Edits and the journal's replay share Step, the one place that changes
 * cells. Convert works on the file on disk, so changes have to be saved first.
 */
#include "AppApi.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "AppPaths.h"
#include "Desktop.h"

namespace tovrel::cli {

namespace {

using nlohmann::json;

// The problem is a short fixed word for the page to act on; details such as a path or a limit
// stand beside it in the same object. A detail under the key "problem" would be overwritten.
ApiReply Problem(int status, const std::string& problem, json details = json::object()) {
    details["problem"] = problem;
    return {status, std::move(details)};
}

// Each branch puts the high bits in the lead byte and six bits in each byte after it. U+20AC takes
// the third branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A character code page 932 cannot hold, named for the page.
json Character(char32_t c) {
    // %04X pads to at least four digits, so 0xE9 becomes U+00E9. Even eight digits fit the buffer.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return {{"character", Utf8Of(c)}, {"codePoint", code}};
}

// A missing key and a value of another type both read as empty, so callers treat empty as "not
// given".
std::string Text(const json& request, const char* key) {
    const auto found = request.find(key);
    return found != request.end() && found->is_string() ? found->get<std::string>() : "";
}

// Only a JSON true counts: the string "true" or the number 1 reads as false, so a replace or a
// restore has to be asked for outright.
bool Flag(const json& request, const char* key) {
    const auto found = request.find(key);
    return found != request.end() && found->is_boolean() && found->get<bool>();
}

// Takes whole numbers from 0 to 1000000, both included; 2.0 is a floating-point number in JSON and
// is refused. The range check comes before the cast, so the narrowing to 32 bits cannot lose
// anything.
std::optional<int32_t> Number(const json& request, const char* key) {
    const auto found = request.find(key);
    if (found == request.end() || !found->is_number_integer())
        return std::nullopt;
    const int64_t value = found->get<int64_t>();
    if (value < 0 || value > 1000000)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// The bytes of a file the clerk names, as a check reads them.
std::optional<ApiReply> ReadCsv(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return Problem(404, "not-found", {{"path", AppPaths::Utf8(path)}});
    // The size is checked before the read, so that an oversized file is never loaded; a file of
    // exactly the limit passes.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return Problem(422, "unreadable", {{"path", AppPaths::Utf8(path)}});
    if (size > AppEngine::kMaxCsvBytes)
        return Problem(413, "too-large",
                       {{"path", AppPaths::Utf8(path)}, {"limit", AppEngine::kMaxCsvBytes}});
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without end-of-file, and is
    // reported here instead of passing as an empty file.
    if (!in.good() && !in.eof())
        return Problem(422, "unreadable", {{"path", AppPaths::Utf8(path)}});
    return std::nullopt;
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// The name is UTF-8 and goes through u8string, since a path built from a plain string would be
// read in the system's code page on Windows. "data.csv" gives "data".
std::string StemOf(const CsvSession& session) {
    const std::filesystem::path name(std::u8string(session.Name().begin(), session.Name().end()));
    return AppPaths::Utf8(name.stem());
}

// Reads the session and its journal, so the caller holds the session's lock. Without a journal,
// kept is false and pending is 0.
json SessionReply(const OpenSession& open, bool records) {
    json view = open.session->View(records);
    view["journal"] = {{"kept", open.journal != nullptr},
                       {"pending", open.journal ? open.journal->Pending().size() : 0}};
    return view;
}

}  // namespace

AppApi::AppApi(const AppEngine& engine, SessionStore& sessions, std::filesystem::path working)
    : engine_(engine), sessions_(sessions), working_(std::move(working)) {}

// The path is empty for a dropped file, which has no place on disk; Save and Convert tell the two
// cases apart by that. The lock is taken only once the store has returned the session, for the
// reply.
ApiReply AppApi::Opened(const std::string& key, std::string bytes,
                        const std::filesystem::path& path, const std::string& name,
                        const json& request) {
    const std::shared_ptr<OpenSession> open = sessions_.Open(
        key, std::move(bytes), path, name, Text(request, "kind"), Text(request, "formVersion"));
    std::lock_guard<std::mutex> hold(open->lock);
    return {200, SessionReply(*open, true)};
}

ApiReply AppApi::OpenPath(const json& request) {
    const std::optional<std::filesystem::path> path =
        AppPaths::Checked(Text(request, "path"), working_);
    if (!path)
        return Problem(400, "bad-path");
    std::string bytes;
    if (std::optional<ApiReply> problem = ReadCsv(*path, bytes))
        return *problem;
    std::error_code ec;
    // The canonical path serves as the key, so two spellings of one file give the same key. If it
    // cannot be worked out, the checked path is used as it is.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(*path, ec);
    const std::filesystem::path& file = ec ? *path : canonical;
    return Opened(AppPaths::Utf8(file), std::move(bytes), file, AppPaths::Utf8(file.filename()),
                  request);
}

ApiReply AppApi::Upload(const std::string& name, std::string bytes) {
    if (bytes.size() > AppEngine::kMaxCsvBytes)
        return Problem(413, "too-large", {{"limit", AppEngine::kMaxCsvBytes}});
    // Only the name's last part counts: a dropped file has no folder here.
    std::optional<std::filesystem::path> checked = AppPaths::Checked(name, working_);
    if (!checked || checked->filename().empty())
        return Problem(400, "bad-path");
    const std::string shown = AppPaths::Utf8(checked->filename());
    // Name, size and hash together stand in for the missing path: the same file dropped twice
    // gives the same key, while a changed one under the same name gets another. The prefix keeps
    // these keys apart from those made of paths.
    const std::string key = "dropped:" + shown + ":" + std::to_string(bytes.size()) + ":" +
                            std::to_string(std::hash<std::string>{}(bytes));
    return Opened(key, std::move(bytes), {}, shown, json::object());
}

// Works even while journal steps are pending, unlike most actions, so the page can read their
// number and ask what to do with them.
ApiReply AppApi::Show(const std::string& id, bool records) {
    const std::shared_ptr<OpenSession> open = sessions_.Find(id);
    if (!open)
        return Problem(404, "no-session");
    std::lock_guard<std::mutex> hold(open->lock);
    return {200, SessionReply(*open, records)};
}

ApiReply AppApi::Act(const std::string& id, const std::string& action, const json& request) {
    const std::shared_ptr<OpenSession> open = sessions_.Find(id);
    if (!open)
        return Problem(404, "no-session");
    std::lock_guard<std::mutex> hold(open->lock);
    if (action == "journal")
        return Journal(*open, request);
    // Pending steps must be restored or discarded first: they are replayed on the session's text,
    // and an edit made before that would change what they apply to. Hence "journal" is handled
    // above this check and everything else below it.
    if (open->journal && !open->journal->Pending().empty())
        return Problem(409, "journal-pending");
    if (action == "save")
        return Save(*open, request);
    if (action == "convert")
        return Convert(*open, request);
    if (action == "open-folder") {
        if (open->lastOutput.empty())
            return Problem(409, "no-folder");
        // The file manager may stay until it is closed: its own thread.
        std::thread([folder = AppPaths::Utf8(open->lastOutput)] {
            Desktop::Open(folder);
        }).detach();
        return {200, json::object()};
    }
    if (action == "configure") {
        open->session->Reconfigure(Text(request, "kind"), Text(request, "formVersion"));
        return {200, SessionReply(*open, true)};
    }
    // Any other action name ends up here; Step answers those it does not know with bad-request.
    return Edit(*open, action, request);
}

// Applies one step and returns nothing on success, or the reply that refuses it. It does not write
// to the journal, which lets Journal replay steps without recording them a second time.
std::optional<ApiReply> AppApi::Step(OpenSession& open, json& step) {
    CsvSession& session = *open.session;
    const std::string op = Text(step, "op");
    if (op == "undo" || op == "redo") {
        const std::optional<int32_t> record = op == "undo" ? session.Undo() : session.Redo();
        if (!record)
            return Problem(409, "nothing-to-" + op);
        // Undo and redo name no record themselves, so the one they touched is written into the
        // step, where Edit looks for it.
        step["record"] = *record;
        return std::nullopt;
    }
    const std::optional<int32_t> record = Number(step, "record");
    if (!record || (op != "edit" && op != "delete"))
        return Problem(400, "bad-request");
    CellEdit edit;
    edit.kind = op == "edit" ? CellEdit::Kind::kSet : CellEdit::Kind::kDelete;
    edit.record = *record;
    if (op == "edit") {
        const std::optional<int32_t> column = Number(step, "column");
        const auto value = step.find("value");
        if (!column || value == step.end() || !value->is_string())
            return Problem(400, "bad-request");
        edit.column = *column;
        edit.value = value->get<std::string>();
    }
    if (const std::optional<EditRefusal> refused = session.Apply(edit)) {
        json details =
            refused->reason == "refused-character" ? Character(refused->character) : json::object();
        return Problem(422, refused->reason, details);
    }
    return std::nullopt;
}

ApiReply AppApi::Edit(OpenSession& open, const std::string& action, const json& request) {
    json step = request.is_object() ? request : json::object();
    // Set after the copy, so the action asked for wins over any "op" in the request's body.
    step["op"] = action;
    if (std::optional<ApiReply> refused = Step(open, step))
        return *refused;
    json reply = SessionReply(open, false);
    // Only a step that was applied is recorded. If the recording fails, the edit stands and the
    // reply is still 200, with a flag to warn the page.
    if (open.journal && !open.journal->Append(step))
        reply["journalFailed"] = true;
    // The record the step changed, so that the page shows its cells now.
    if (action == "undo" || action == "redo" || action == "edit" || action == "delete") {
        const std::optional<int32_t> record = Number(step, "record");
        if (record)
            reply["changed"] = open.session->RecordView(*record);
    }
    return {200, std::move(reply)};
}

ApiReply AppApi::Journal(OpenSession& open, const json& request) {
    if (!open.journal || open.journal->Pending().empty())
        return {200, SessionReply(open, false)};
    if (!Flag(request, "restore")) {
        open.journal->Discard();
        return {200, SessionReply(open, false)};
    }
    // The steps are copied before Keep, so the loop does not depend on what the journal holds as
    // pending afterwards.
    const std::vector<json> steps = open.journal->Pending();
    open.journal->Keep();
    size_t replayed = 0;
    for (json step : steps)
        if (!Step(open, step))
            ++replayed;
    json reply = SessionReply(open, true);
    reply["restored"] = replayed;
    return {200, std::move(reply)};
}

std::filesystem::path AppApi::FolderOf(const CsvSession& session) const {
    return session.Path().empty() ? working_ : session.Path().parent_path();
}

ApiReply AppApi::Save(OpenSession& open, const json& request) {
    CsvSession& session = *open.session;
    char32_t refused = 0;
    // The text is built before any target is chosen, so a character that cannot be written ends
    // the save with nothing touched on disk.
    std::optional<std::string> text = session.Text(&refused);
    if (!text)
        return Problem(422, "refused-character", Character(refused));
    const std::string named = Text(request, "path");
    std::filesystem::path target;
    if (!named.empty()) {
        const std::optional<std::filesystem::path> checked =
            AppPaths::Checked(named, FolderOf(session));
        if (!checked || checked->filename().empty())
            return Problem(400, "bad-path");
        target = *checked;
    } else {
        // Without a name the save goes beside the source: for "data.csv" the name asked for is
        // "data-fixed.csv".
        target = AppPaths::Unused(FolderOf(session), StemOf(session) + "-fixed", ".csv");
    }
    const bool replace = Flag(request, "replace");
    std::error_code ec;
    const bool exists = std::filesystem::exists(target, ec);
    // Compares the files themselves, not their spelling, so the source is recognised through
    // another path too. It only picks the question the page asks: overwriting any existing file
    // needs "replace".
    const bool original = !session.Path().empty() && exists &&
                          std::filesystem::equivalent(target, session.Path(), ec);
    if (exists && !replace)
        return Problem(409, original ? "confirm-replace" : "exists",
                       {{"path", AppPaths::Utf8(target)}});
    if (std::optional<std::string> failed = AppEngine::WriteAtomically(target, *text, replace))
        return Problem(500, "write-failed",
                       {{"path", AppPaths::Utf8(target)}, {"reason", *failed}});
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(target, ec);
    // Read before Reopen and handed to ContinueFrom after it, so that the revision count carries
    // on across the save. From here on the code goes through open.session, not the reference taken
    // at the top.
    const int64_t revision = session.Revision();
    sessions_.Reopen(open, std::move(*text), ec ? target : canonical);
    open.session->ContinueFrom(revision);
    json reply = SessionReply(open, true);
    reply["saved"] = AppPaths::Utf8(open.session->Path());
    return {200, std::move(reply)};
}

ApiReply AppApi::Convert(OpenSession& open, const json& request) {
    const CsvSession& session = *open.session;
    // The engine reads the file at the session's path, not the text in memory, so the two must
    // agree: a dropped file, unsaved edits or UTF-8 input all call for a save first.
    if (session.Path().empty() || session.Edited() || session.CameAsUtf8())
        return Problem(409, "save-first");
    if (!session.Check().Clean())
        return Problem(409, "not-clean");
    const std::string named = Text(request, "folder");
    std::filesystem::path folder;
    if (!named.empty()) {
        const std::optional<std::filesystem::path> checked =
            AppPaths::Checked(named, FolderOf(session));
        if (!checked)
            return Problem(400, "bad-path");
        folder = *checked;
    } else {
        folder = AppPaths::Unused(FolderOf(session), StemOf(session) + "-xml-" + Stamp(), "");
    }
    std::error_code ec;
    // A folder that exists but is empty is accepted; one with content is refused before anything
    // is written.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_empty(folder, ec))
        return Problem(409, "folder-not-empty", {{"path", AppPaths::Utf8(folder)}});
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return Problem(500, "write-failed",
                       {{"path", AppPaths::Utf8(folder)}, {"reason", ec.message()}});
    // Starts from the session's own options and adds the two names to a copy, so they are not kept
    // for the next conversion.
    RunOptions options = session.Options();
    options.software_name = Text(request, "software");
    options.producer_name = Text(request, "producer");
    const Result result = engine_.Convert(session.Path(), options, folder);
    json documents = json::array();
    for (const Document& document : result.documents)
        documents.push_back({{"key", document.key},
                             {"file", document.file_name},
                             {"written", AppPaths::Utf8(document.written_file)}});
    json written = json::array();
    for (const std::filesystem::path& file : result.written_files)
        written.push_back(AppPaths::Utf8(file));
    json errors = json::array();
    for (const Error& e : result.errors)
        errors.push_back({{"row", e.row},
                          {"column", e.column},
                          {"code", e.code},
                          {"message", e.message},
                          {"columnName", e.column_name}});
    // Only a success sets the folder that "open-folder" shows; after a failure an earlier one
    // stays.
    if (result.Succeeded())
        open.lastOutput = folder;
    else if (result.written_files.empty())
        std::filesystem::remove(folder, ec);  // the folder made for it, still empty
    // A failed conversion answers 422 with the same fields as a success, so the page can list the
    // errors and any files left behind.
    return {result.Succeeded() ? 200 : 422,
            {{"succeeded", result.Succeeded()},
             {"folder", AppPaths::Utf8(folder)},
             {"documents", std::move(documents)},
             {"written", std::move(written)},
             {"errors", std::move(errors)}}};
}

}  // namespace tovrel::cli
