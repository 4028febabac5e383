// The caller's CSV text as a run reads it: code page 932 bytes, each line
// handed over as one element ending in CR LF, or the reason there is none.
// The limits are decided here, before anything is read: a text over
// CsvSource::kMaxFileSize bytes (in-memory text measured as its code page
// 932 size, counted before it is converted) is not converted or kept, and a
// text holding a NUL, which would end it early and drop every later record,
// is refused. A value: it owns its bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrel {

struct CsvInput {
    enum class State {
        kText,       // bytes holds the text
        kOverLimit,  // over the size limit: the run fails with HCD6063E
        kHasNul,     // holds a NUL: the run fails with HCD6023E
        kNotText,    // nothing that is text was handed over: HCD6000E
    };

    State state = State::kNotText;
    std::string bytes;

    // Code page 932 bytes as they are.
    static CsvInput FromAnsi(std::string_view bytes);
    // Code page 932 lines, each followed by CR LF.
    static CsvInput FromAnsiLines(const std::vector<std::string>& lines);
    // UTF-16 text, converted to code page 932.
    static CsvInput FromWide(std::u16string_view text);
    // UTF-16 lines, converted, each followed by CR LF.
    static CsvInput FromWideLines(const std::vector<std::u16string_view>& lines);
    // A text that is over the limit, measured by whoever held it.
    static CsvInput OverLimit() { return CsvInput{State::kOverLimit, std::string()}; }
    // The code page 932 size of UTF-16 text, counted (not converted) only
    // until it is over the limit, and whether it holds a NUL.
    struct Measure {
        unsigned long long size = 0;
        bool hasNul = false;
        bool TooLarge() const;
        void Add(std::u16string_view text);
    };
};

}  // namespace tovrel
