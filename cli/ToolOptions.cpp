/*
 * Turns the command line into a ToolOptions, or prints help, the version or a usage error and
 * hands back an exit status. Parse declares the subcommands on a CLI11 parser whose options write
 * into one ToolOptions, feeds it the arguments from ParserArguments, then fills in what depends on
 * the subcommand parsed. Subcommand records tie each parser object to its Command, usage line and
 * the options whose presence matters later. When parsing fails, the message goes through Sentence
 * and, for Japanese, InJapanese. Those two match exact wording, so messages and patterns have to
 * change together.
 */
#include "ToolOptions.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <xercesc/util/XercesVersion.hpp>

#include "DefaultDefinitions.h"
#include "TerminalText.h"

namespace tovrel::cli {

namespace {

// Returned for a failed parse and for an unknown name after help, in place of the parser library's
// own error codes, so that the status agrees with kExitStatuses.
constexpr int kUsageExit = 2;

// The usage lines are written by hand and shown in usage errors; the parser does not derive them.
// An option added or renamed in Parse or in the Add... helpers has to be changed here too.
constexpr const char* kToolUsage = "tovrel check|convert|convert-data|explain|help [OPTIONS]";
constexpr const char* kCheckUsage =
    "tovrel check [--kind KIND] [--form-version VERSION] [--definitions DIR] [--json] "
    "[--report FILE.html] [--lang ja|en] [--quiet] CSVFILE...";
constexpr const char* kConvertUsage =
    "tovrel convert [--kind KIND] [--form-version VERSION] --software NAME [--producer NAME] "
    "[--output DIR [--output-shared]] [--definitions DIR] [--json] [--report FILE.html] "
    "[--lang ja|en] [--quiet] CSVFILE...";
constexpr const char* kConvertDataUsage =
    "tovrel convert-data [--kind KIND] [--form-version VERSION] --software NAME [--producer "
    "NAME] [--lines] [--definitions DIR] [--json] [--report FILE.html] [--lang ja|en] [--quiet] "
    "CSVFILE|-";
constexpr const char* kExplainUsage =
    "tovrel explain [CODE | ENTRY[,ENTRY...]] [--kind KIND [--form-version VERSION] "
    "[--definitions DIR]]";
constexpr const char* kHelpUsage = "tovrel help [SUBCOMMAND]";
constexpr const char* kAppUsage =
    "tovrel app [--definitions DIR] [--kind KIND] [--form-version VERSION] [--lang ja|en] "
    "[--no-browser] [--port PORT] [CSVFILE]";

// The exit statuses, as every help text states them.
constexpr const char* kExitStatuses =
    "Exit status: 0 success; 1 the data has errors; 2 usage error (or an unknown code or a "
    "text that is no entry for explain); 3 the run could not do its work because of its "
    "set-up (an argument the component refused: a missing file or folder, an unknown kind or "
    "version, missing definitions; a file name that is not UTF-8, a report refused or not "
    "written, an input that cannot be read, an operation the component could not start, an "
    "unknown kind for explain); 128 + signal when cancelled: 130 Ctrl-C, 143 SIGTERM, 129 "
    "SIGHUP, 131 SIGQUIT (a signal after the last record was checked no longer cancels).\n";

// What --version prints: the tool, the commit it was built from, the XML
// library it uses and the definitions it uses without --definitions.
std::string VersionText(const std::string& bundled) {
    return std::string("tovrel ") + TOVREL_VERSION + "\ncommit " + TOVREL_COMMIT +
           "\nXML library Xerces-C++ " + XERCES_FULLVERSIONDOT + "\ndefinitions " + bundled;
}

// Handles to options owned by the CLI::App, valid only as long as it lives. Parse asks their
// count() whether the user gave the option, which the stored text cannot tell: an empty text may
// have been given on purpose. All three are null for help, which has none of these options.
struct RunOptions {
    CLI::Option* kind;
    CLI::Option* version;
    CLI::Option* definitions;
};

// The options every run subcommand has (explain too, to name a column);
// the absence of --definitions selects the bundled definitions, that of
// --kind and --form-version lets the tool find them.
RunOptions AddRunOptions(CLI::App& sub, ToolOptions& options, const std::string& bundled) {
    RunOptions added{};
    // No check is attached, so the parser takes any text as a kind. An unknown kind is therefore
    // not a usage error (2) but, as kExitStatuses says, a set-up problem (3) of the run.
    added.kind = sub.add_option("--kind", options.kind,
                                "certificate kind code, 001 to 006: 001 life insurance, 002 "
                                "earthquake insurance, 003 donation receipt, 004 donation "
                                "deduction, 005 national pension, 006 small-enterprise mutual "
                                "aid; without it, column 1 of the file's first record "
                                "(--kind 005)")
                     ->type_name("KIND");
    added.version = sub.add_option("--form-version", options.formVersion,
                                   "form version, the VERSION in the definition file names "
                                   "FORM_VERSION_vld.xml and FORM_VERSION_tpl.xml; without it, "
                                   "the one version of the form in the definitions folder "
                                   "(--form-version 1.0)")
                        ->type_name("VERSION");
    added.definitions = sub.add_option("--definitions", options.definitions,
                                       "folder of the definition files; without it the bundled "
                                       "definitions are used (now " +
                                           bundled + ") (--definitions ./my-definitions)")
                            ->type_name("DIR");
    return added;
}

// --lang: the language of the tool's own texts. The locale does not count:
// a batch job's locale is rarely the clerk's, and the same run should say
// the same wherever it runs.
void AddLanguageOption(CLI::App& sub, std::string& language) {
    // The check turns any value but ja and en into a usage error, so Parse can treat everything
    // that is not "en" as Japanese. The parser's "not in {ja,en}" message is one InJapanese knows
    // how to rewrite.
    sub.add_option("--lang", language,
                   "language of the tool's own texts (labels, summaries, hints): ja (the "
                   "default, whatever the locale) or en; the error table's messages stay "
                   "Japanese (--lang en)")
        ->type_name("ja|en")
        ->check(CLI::IsMember({"ja", "en"}));
}

// Shared by check, convert and convert-data. The language goes into a plain string rather than
// into options, because Parse turns it into the enumeration only after parsing has succeeded.
void AddOutputOptions(CLI::App& sub, ToolOptions& options, std::string& language) {
    AddLanguageOption(sub, language);
    sub.add_flag("--quiet,-q", options.quiet,
                 "no progress bar, no summary and no notes on standard error; errors and how far "
                 "checking got are still said (--quiet)");
    sub.add_flag("--json", options.json,
                 "print one JSON object instead of lines: hresult, error, errors and documents, "
                 "with schema, status, records, checked, errorCount, truncated and stop "
                 "(--json > result.json)");
    sub.add_option("--report", options.report,
                   "also write the run's errors as one HTML page: a summary by column and code, "
                   "the records with errors as a grid and every error in a list "
                   "(--report errors.html)")
        ->type_name("FILE.html");
}

// Shared by convert and convert-data. Only the software name is required; a missing producer
// leaves options.producer as it was. The parser passes on names of any length, the limits being
// part of the help text alone.
void AddConversionOptions(CLI::App& sub, ToolOptions& options) {
    sub.add_option("--software", options.software,
                   "name of the producing software, written into every document, at most 30 "
                   "characters (--software \"Payroll 5\")")
        ->type_name("NAME")
        ->required();
    sub.add_option("--producer", options.producer,
                   "name of the producer, written into every document, at most 100 characters "
                   "(--producer \"総務部\")")
        ->type_name("NAME");
}

// The arguments for the parser, last first. "--name=" with nothing after the
// sign would make the parser take the next argument as the value; it is
// handed over as "--name" and an empty value instead, so that an empty text
// stays an empty text.
std::vector<std::string> ParserArguments(int argc, char** argv) {
    std::vector<std::string> args;
    // Once "--" has been seen, later arguments are operands and must pass through untouched, even
    // a file whose name looks like "--x=".
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            optionsEnded = true;
        // The first equals sign must also be the last character: "--kind=" is split, while
        // "--software=a=" has a value and stays whole. The size test leaves out "--=", which names
        // no option.
        if (!optionsEnded && arg.size() > 3 && arg.starts_with("--") && arg.back() == '=' &&
            arg.find('=') == arg.size() - 1) {
            args.push_back(arg.substr(0, arg.size() - 1));
            args.emplace_back();
        } else {
            args.push_back(arg);
        }
    }
    // CLI11 takes arguments from the back of the vector. "check --kind= a.csv" is collected as
    // check, --kind, an empty text, a.csv and returned as a.csv, the empty text, --kind, check.
    return {args.rbegin(), args.rend()};
}

// One row for each subcommand, used to find which one was parsed, to print its usage line in an
// error and to look up help by name. The app pointer belongs to the main CLI::App.
struct Subcommand {
    CLI::App* app;
    Command command;
    const char* usage;
    RunOptions run;
};

// The parser's message as part of a sentence: "A subcommand is required"
// becomes "a subcommand is required"; "--kind is required" stays.
std::string Sentence(std::string text) {
    // "--kind: 1 required KIND missing" says that the option lacks its value.
    const size_t colon = text.find(": 1 required ");
    if (text.starts_with("--") && colon != std::string::npos && text.ends_with(" missing")) {
        // Position just after the pattern, where the type name starts. For "--kind: 1 required
        // KIND missing" the colon is at 6, the name starts at 19, and 31 - 19 - 8 leaves the four
        // characters of KIND.
        const size_t name = colon + std::string_view(": 1 required ").size();
        return text.substr(0, colon) + " needs a value (" +
               text.substr(name, text.size() - name - std::string_view(" missing").size()) + ")";
    }
    // The second character decides whether the first word is an ordinary one: "A subcommand" and
    // "The following" are lowered, while "CSVFILE is required" keeps its capital because an S
    // follows. The casts to unsigned char are needed as the character functions are undefined for
    // negative values, which UTF-8 bytes can be.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        (std::islower(static_cast<unsigned char>(text[1])) || text[1] == ' '))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// The sentence in Japanese, for the forms the parser and the tool write;
// any other stays as it is.
std::string InJapanese(const std::string& what) {
    // A message is split into a fixed start, a variable middle and a fixed end; the middle is kept
    // and the Japanese pieces are put around it. The start is compared after Sentence has lowered
    // the first letter, hence the lower-case patterns.
    struct Form {
        std::string_view start;  // empty: any
        std::string_view end;
        std::string_view before;  // the Japanese around what lies between
        std::string_view after;
    };
    // The first matching row wins, so the order counts: "a subcommand is required" also ends with
    // " is required" and would otherwise come out with its English words left in the middle.
    static constexpr Form kForms[] = {
        {"a subcommand is required", "", "サブコマンドを指定してください", ""},
        {"the following argument was not expected: ", "", "次の引数は使えません: ", ""},
        {"the following arguments were not expected: ", "", "次の引数は使えません: ", ""},
        {"", " is required", "", " を指定してください"},
    };
    for (const Form& f : kForms) {
        // The length test keeps start and end from overlapping in a short text, which would make
        // the subtraction for the middle wrap around. "--software is required" gives the middle
        // "--software".
        if (!what.starts_with(f.start) || !what.ends_with(f.end) ||
            what.size() < f.start.size() + f.end.size())
            continue;
        const std::string middle =
            what.substr(f.start.size(), what.size() - f.start.size() - f.end.size());
        // The first row is a complete sentence with no place for a middle, so it counts only on an
        // exact match; with anything left over, the later rows are tried.
        if (f.start == kForms[0].start && !middle.empty())
            continue;
        return std::string(f.before) + middle + std::string(f.after);
    }
    // Half-open range: the character at "to" is not included, so passing what.size() - 1 drops the
    // closing bracket or brace.
    const auto between = [&what](size_t from, size_t to) { return what.substr(from, to - from); };
    // "--kind needs a value (KIND)"
    constexpr std::string_view kNeedsValue = " needs a value (";
    // This wording comes from Sentence, not from the parser. "--kind needs a value (KIND)" becomes
    // "--kind に値（KIND）を指定してください".
    if (const size_t at = what.find(kNeedsValue); at != std::string::npos && what.ends_with(")"))
        return what.substr(0, at) + " に値（" + between(at + kNeedsValue.size(), what.size() - 1) +
               "）を指定してください";
    // "\"verify\" is not a subcommand (check, ...)"
    constexpr std::string_view kNotSubcommand = "\" is not a subcommand (";
    // The pattern begins with the closing quote, so between(1, at) is the bare word without either
    // quote. The texts come from ToolLevelProblem and Help; their wording must stay in step with
    // this pattern.
    if (const size_t at = what.find(kNotSubcommand);
        what.starts_with("\"") && at != std::string::npos && what.ends_with(")"))
        return "「" + between(1, at) + "」はサブコマンドではありません（" +
               between(at + kNotSubcommand.size(), what.size() - 1) + "）";
    // "--output-per-file requires --output"
    constexpr std::string_view kRequires = " requires ";
    // Reached, for example, by --output-shared without --output, which its needs() call in Parse
    // forbids; the names on both sides are kept as they are.
    if (const size_t at = what.find(kRequires); what.starts_with("--") && at != std::string::npos)
        return what.substr(0, at) + " には " + what.substr(at + kRequires.size()) + " が必要です";
    // "--lang: fr not in {ja,en}"
    constexpr std::string_view kNotIn = " not in {";
    const size_t colon = what.find(": ");
    // The test colon < at also rejects a text without a colon, since npos is never less than a
    // position. "--lang: fr not in {ja,en}" yields the value "fr" and the choices "ja,en".
    if (const size_t at = what.find(kNotIn);
        what.starts_with("--") && at != std::string::npos && colon < at && what.ends_with("}")) {
        std::string choices = between(at + kNotIn.size(), what.size() - 1);
        // Ends because each round removes one comma and the replacement holds no ASCII comma byte.
        // "ja,en" becomes "ja、en".
        for (size_t comma; (comma = choices.find(',')) != std::string::npos;)
            choices.replace(comma, 1, "、");
        return what.substr(0, colon) + ": 「" + between(colon + 2, at) + "」は使えません（" +
               choices + " のいずれか）";
    }
    return what;
}

// One line: what is wrong, and how the command is used.
void PrintUsageError(Language lang, const std::string& what, const Subcommand* failed) {
    // failed is null when no subcommand was recognised; name and usage then fall back to those of
    // the whole tool.
    const std::string name = failed != nullptr ? "tovrel " + failed->app->get_name() : "tovrel";
    const std::string usage = failed != nullptr ? failed->usage : kToolUsage;
    // The parser quotes the arguments: shown, never sent to the terminal.
    if (lang == Language::kJapanese) {
        // Sentence has to run before InJapanese, whose patterns expect its lower-case start and
        // its "needs a value" wording. TerminalText::Shown comes last, so it sees the whole
        // message, quoted arguments included.
        std::fprintf(stderr, "%s: %s。使い方: %s（詳しくは %s --help）\n", name.c_str(),
                     TerminalText::Shown(InJapanese(Sentence(what))).c_str(), usage.c_str(),
                     name.c_str());
        return;
    }
    std::fprintf(stderr, "%s: %s; usage: %s (%s --help tells more)\n", name.c_str(),
                 TerminalText::Shown(Sentence(what)).c_str(), usage.c_str(), name.c_str());
}

// The language of the messages of a command line that may not parse:
// --lang en anywhere asks for English.
Language LanguageOf(int argc, char** argv) {
    // Works on the raw arguments because a failed parse may not have stored --lang yet. It stops
    // at "--", after which "--lang" would be an operand, and the i + 1 test covers a --lang that
    // is the last argument.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--lang=en" ||
            (arg == "--lang" && i + 1 < argc && std::string(argv[i + 1]) == "en"))
            return Language::kEnglish;
    }
    return Language::kJapanese;
}

// What went wrong before any subcommand was recognised.
std::string ToolLevelProblem(int argc, char** argv, const CLI::ParseError& error) {
    // A first argument that is not an option can only be meant as a subcommand, so "tovrel verify
    // a.csv" is told that "verify" is none. With no arguments, or an option first, the parser's
    // own message is used.
    if (argc > 1 && argv[1][0] != '-')
        return std::string("\"") + argv[1] +
               "\" is not a subcommand (check, convert, convert-data, explain, help)";
    return error.what();
}

}  // namespace

namespace {

// tovrel help [SUBCOMMAND]: the help text on standard output, as --help
// prints it; an unknown subcommand is a usage error.
std::optional<ToolOptions> Help(const CLI::App& app, const std::vector<Subcommand>& subs,
                                const std::string& name, Language lang, int& exitCode) {
    // Every path returns nullopt, since help leaves no run to do; the status stays 0 unless the
    // name turns out to be unknown.
    exitCode = 0;
    if (name.empty()) {
        // The formatter itself: the app's own help would show the help
        // subcommand, which is the one parsed.
        std::fputs(app.get_formatter()
                       ->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal)
                       .c_str(),
                   stdout);
        return std::nullopt;
    }
    for (const Subcommand& sub : subs) {
        if (sub.app->get_name() == name) {
            // The full name is passed so that the usage line in the help text reads "tovrel check"
            // rather than "check".
            std::fputs(
                sub.app->get_formatter()
                    ->make_help(sub.app, app.get_name() + " " + name, CLI::AppFormatMode::Normal)
                    .c_str(),
                stdout);
            return std::nullopt;
        }
    }
    // Relies on Parse adding help as the last element of subs; the error then shows the usage line
    // of help itself.
    const Subcommand* help = &subs.back();
    PrintUsageError(
        lang, "\"" + name + "\" is not a subcommand (check, convert, convert-data, explain)", help);
    exitCode = kUsageExit;
    return std::nullopt;
}

}  // namespace

const char* ToolOptions::CommandName() const {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when Command grows. The empty text after the switch serves values outside the enumeration.
    switch (command) {
        case Command::kCheck:
            return "check";
        case Command::kConvert:
            return "convert";
        case Command::kConvertData:
            return "convert-data";
        case Command::kExplain:
            return "explain";
        case Command::kHelp:
            return "help";
        case Command::kApp:
            return "app";
    }
    return "";
}

// Returns the options when there is a command to run and leaves exitCode alone. With nullopt
// everything has been printed already and exitCode holds the status to end with: 0 after help or
// the version, 2 after a usage error.
std::optional<ToolOptions> ToolOptions::Parse(int argc, char** argv, int& exitCode) {
    ToolOptions options;
    const std::string bundled = DefaultDefinitions::Folder();
    // Must live until parsing is over, as the parser keeps a reference to it, just as it does to
    // options.
    std::string language = "ja";
    CLI::App app{
        "Checks CSV files of electronic tax-deduction certificates and converts them into Kalvo "
        "XML documents.",
        "tovrel"};
    // Exactly one subcommand is accepted. This is what lets several subcommands bind the same
    // fields of options: only one of them can fill them in a parse.
    app.require_subcommand(1);
    app.set_version_flag("--version", VersionText(bundled),
                         "print the version, the commit, the XML library's version and the "
                         "bundled definitions folder, and exit (tovrel --version)");
    app.footer(std::string("Examples:\n"
                           "  tovrel check data.csv\n"
                           "  tovrel check --kind 005 --form-version 1.0 --report errors.html "
                           "data.csv\n"
                           "  tovrel convert --software \"Payroll 5\" --output out data.csv\n"
                           "  tovrel explain 00002-006-HCD6034E --kind 005\n") +
               kExitStatuses +
               "tovrel help SUBCOMMAND (or tovrel SUBCOMMAND --help) describes the options of a "
               "subcommand.\n");

    std::vector<Subcommand> subs;
    CLI::App* check = app.add_subcommand("check", "validate a CSV file and list its errors");
    const RunOptions checkRun = AddRunOptions(*check, options, bundled);
    AddOutputOptions(*check, options, language);
    check
        ->add_option("CSVFILE", options.csvFiles,
                     "the CSV file, Shift_JIS; several are checked one after the other, each "
                     "with its own kind and result (data.csv, branch-*.csv)")
        ->type_name("")
        ->required();
    check->footer(std::string("Example:\n  tovrel check --kind 005 --form-version 1.0 "
                              "--report errors.html data.csv\n") +
                  kExitStatuses);
    subs.push_back({check, Command::kCheck, kCheckUsage, checkRun});

    CLI::App* convert = app.add_subcommand(
        "convert", "validate a CSV file and, when it has no errors, write its XML documents");
    const RunOptions convertRun = AddRunOptions(*convert, options, bundled);
    AddConversionOptions(*convert, options);
    // Kept so that --output-shared below can be declared to need it.
    CLI::Option* outputOption =
        convert
            ->add_option(
                "--output", options.output,
                "folder for the XML files and the result list 保存結果_<time>.csv; without "
                "it the documents stay in memory and are listed (--output out)")
            ->type_name("DIR");
    AddOutputOptions(*convert, options, language);
    convert
        ->add_flag("--output-shared", options.outputShared,
                   "with several CSV files, write every file's documents and result list into "
                   "--output itself; without it each file has a folder of its own under "
                   "--output, named after the file (out/april for april.csv; made when "
                   "missing). A document of the same name as one an earlier file of the run "
                   "wrote is reported (exit 3) (--output out --output-shared)")
        ->needs(outputOption);
    convert
        ->add_option("CSVFILE", options.csvFiles,
                     "the CSV file, Shift_JIS; several are converted one after the other, each "
                     "with its own kind and result (data.csv, branch-*.csv)")
        ->type_name("")
        ->required();
    convert->footer(std::string("Example:\n  tovrel convert --kind 005 --form-version 1.0 "
                                "--software \"Payroll 5\" --output out data.csv\n") +
                    kExitStatuses);
    subs.push_back({convert, Command::kConvert, kConvertUsage, convertRun});

    CLI::App* data =
        app.add_subcommand("convert-data",
                           "hand CSV text (Shift_JIS) to the component in memory and list the "
                           "documents it makes");
    const RunOptions dataRun = AddRunOptions(*data, options, bundled);
    AddConversionOptions(*data, options);
    data->add_flag("--lines", options.lines,
                   "hand the text over as an array of lines instead of one text (--lines)");
    AddOutputOptions(*data, options, language);
    // Takes one input only, so it binds csvFile directly and leaves csvFiles empty; check and
    // convert fill csvFiles instead, and csvFile is derived from it after parsing.
    data->add_option("CSVFILE", options.csvFile,
                     "the CSV file, Shift_JIS; - for standard input (- < data.csv)")
        ->type_name("")
        ->required();
    data->footer(std::string("Example:\n  tovrel convert-data --kind 005 --form-version 1.0 "
                             "--software \"Payroll 5\" --json - < data.csv\n") +
                 kExitStatuses);
    subs.push_back({data, Command::kConvertData, kConvertDataUsage, dataRun});

    CLI::App* explain = app.add_subcommand(
        "explain",
        "print the message of an error code, or of every code; with --kind, an entry of the "
        "detail error text also names its record, column and the column's name");
    explain
        ->add_option("CODE", options.code,
                     "an error code, or an entry of the detail error text (five digits, three "
                     "digits and a code), or entries joined by commas as the text joins them; "
                     "without it every code is listed (HCD6034E, 00002-006-HCD6034E)")
        ->type_name("");
    // explain gets the run options and --lang but not AddOutputOptions, so --json, --report and
    // --quiet are usage errors here.
    const RunOptions explainRun = AddRunOptions(*explain, options, bundled);
    AddLanguageOption(*explain, language);
    explain->footer(
        std::string("Examples:\n  tovrel explain HCD6034E\n  tovrel explain 00002-006-HCD6034E "
                    "--kind 005 --form-version 1.0\n  tovrel explain\n"));
    subs.push_back({explain, Command::kExplain, kExplainUsage, explainRun});

    // tovrel app: the clerk's screen in the browser (cli/app/).
    CLI::App* appCommand = app.add_subcommand(
        "app",
        "open the clerk's screen in the browser: check a file, fix its cells, save and convert");
    const RunOptions appRun = AddRunOptions(*appCommand, options, bundled);
    AddLanguageOption(*appCommand, language);
    appCommand->add_flag("--no-browser", options.app.noBrowser,
                         "print the page's address instead of opening the browser (--no-browser)");
    // Port 0 is outside the range and refused; a free port is asked for by leaving the option out.
    appCommand
        ->add_option("--port", options.app.port,
                     "port on 127.0.0.1 to listen on; without it a free one (--port 8765)")
        ->type_name("PORT")
        ->check(CLI::Range(1, 65535));
    appCommand->add_option("CSVFILE", options.csvFile, "a CSV file to open at once (data.csv)")
        ->type_name("");
    appCommand->footer("Example:\n  tovrel app data.csv\n");
    subs.push_back({appCommand, Command::kApp, kAppUsage, appRun});

    CLI::App* help = app.add_subcommand("help", "describe the tool, or a subcommand");
    // Shares options.code with explain; here it holds the subcommand's name, and empty means the
    // whole tool.
    help->add_option("SUBCOMMAND", options.code, "the subcommand to describe (check)")
        ->type_name("");
    // Has to stay the last entry, because Help takes subs.back() as its own. The empty RunOptions
    // holds null pointers, which the loop after parsing tests for.
    subs.push_back({help, Command::kHelp, kHelpUsage, {}});

    try {
        std::vector<std::string> args = ParserArguments(argc, argv);
        app.parse(args);
    } catch (const CLI::Success& e) {  // --help or --version
        // CLI::Success derives from CLI::ParseError, so it must be caught first; otherwise --help
        // and --version would be reported as usage errors. app.exit prints the text and returns 0.
        exitCode = app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        const Subcommand* failed = nullptr;
        // A subcommand counts as parsed once the parser has entered it, even if its arguments then
        // failed. If none was entered, failed stays null and ToolLevelProblem words the message.
        for (const Subcommand& sub : subs)
            if (sub.app->parsed())
                failed = &sub;
        PrintUsageError(LanguageOf(argc, argv),
                        failed != nullptr ? e.what() : ToolLevelProblem(argc, argv, e), failed);
        exitCode = kUsageExit;
        return std::nullopt;
    }
    options.language = language == "en" ? Language::kEnglish : Language::kJapanese;
    // For check and convert, csvFile is the first of the files, so code that reads a single file
    // finds one there. For convert-data and app the list is empty and csvFile keeps what the
    // parser stored.
    if (!options.csvFiles.empty())
        options.csvFile = options.csvFiles.front();
    for (const Subcommand& sub : subs) {
        if (!sub.app->parsed())
            continue;
        options.command = sub.command;
        // Asks the count and not the text: "--definitions=" was given and keeps its empty value,
        // while a missing option takes the bundled folder.
        if (sub.run.definitions != nullptr && sub.run.definitions->count() == 0)
            options.definitions = bundled;
        // These two flags let later code tell a kind or version the user gave, even an empty one,
        // from one that was left out and is to be found by the tool.
        options.kindGiven = sub.run.kind != nullptr && sub.run.kind->count() != 0;
        options.formVersionGiven = sub.run.version != nullptr && sub.run.version->count() != 0;
    }
    // Done only now because Help needs the language and the parsed name. help has no --lang option
    // of its own, so an unknown name after it is reported in Japanese.
    if (options.command == Command::kHelp)
        return Help(app, subs, options.code, options.language, exitCode);
    return options;
}

}  // namespace tovrel::cli
