// What the plain interface refuses before a run starts, so that a caller's
// text is never silently changed: a NUL inside an argument (which the run's
// texts would cut there: kind "005\0x" would run as 005) and CSV text that
// is not what its encoding says (which would become '?'), or that is over the
// size limit once it is code page 932.
//
// Each function is pure and never throws; a refusal is the whole Result of
// the call, with the errors a run gives for such an argument or text.
#pragma once

#include <tovrel/tovrel.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::CallArguments {

// The arguments a call takes, as the interface numbers them (rows 99999).
enum class Argument {
    kCsv = 1,
    kKind = 2,
    kFormVersion = 3,
    kDefinitions = 4,
    kSoftwareName = 5,
    kProducerName = 6,
    kOutputFolder = 7,
};

// The option name an argument's error carries in Error::column_name; empty
// for a number that is no argument.
const char* NameOf(int32_t argument);

// The first of the given arguments (in the order a run checks them) that
// holds a NUL, refused with the code the run's own check of that argument
// gives a value it cannot accept; nothing when none does. csv and output
// are only looked at when the call takes them (non-null).
std::optional<Result> RefuseNul(const RunOptions& options, const std::filesystem::path& definitions,
                                const std::filesystem::path* csv,
                                const std::filesystem::path* output, bool takesNames);

// Code page 932 text for a run, made of the caller's UTF-8 text, or the
// refusal of the text: "HCD6023E" (row 0) for invalid UTF-8 or a character
// the code page cannot hold (never a '?' in its place), "HCD6063E" once the
// code page 932 text is over the limit. The conversion stops at the first
// refusal, so a text of any size costs at most the limit in memory.
struct RunText {
    std::string bytes;
    std::optional<Result> refusal;
};
RunText ShiftJisForRun(std::string_view utf8);
// The same for lines, each converted on its own (a line of the result
// holds no line end).
struct RunLines {
    std::vector<std::string> lines;
    std::optional<Result> refusal;
};
RunLines ShiftJisForRun(const std::vector<std::string>& utf8Lines);

}  // namespace tovrel::CallArguments
