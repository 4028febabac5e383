// Whole runs whose record checks are shared out to helper threads, against
// the same runs with every check on the run's thread: the callback's
// events, the error text and the documents must be the same. The suite also
// runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <tovrel/platform/Bstr.h>
#include "ComponentFixture.h"
#include "FixedClock.h"
#include "ScopedSharing.h"
#include "TestSupport.h"
#include "common/Stamps.h"
#include "pipeline/RecordCheckHelpers.h"

namespace tovrel::test {
namespace {

using Sharing = RecordCheckHelpers::Sharing;

constexpr Sharing kRunThreadAlone{INT32_MAX, 1, 32, true};
// Small blocks on four threads whatever the machine has; in the second the
// run's thread checks no block itself.
constexpr Sharing kShared{2, 4, 3, true};
constexpr Sharing kHelpersOnly{2, 4, 3, false};

struct Input {
    const char* name;
    std::u16string kind;
    std::u16string version;
    std::vector<Cells> records;
    bool convert;
    ULONG cancelAt;  // progress at which the caller cancels; 0 never
};

// What a run shows its caller: the callback's events, the error text and
// the documents.
struct Seen {
    std::vector<std::string> events;
    std::string error;
    std::vector<Document> documents;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.events.size() << " events, " << s.documents.size() << " documents, error \""
               << s.error.substr(0, 200) << "\"";
}

std::string EventText(const CallbackEvent& e) {
    return std::to_string(e.kind) + " " + std::to_string(e.first) + "/" + std::to_string(e.second) +
           " " + std::to_string(e.hresult) + " " + Narrow(e.text);
}

class SharedRecordChecksTest : public ComponentFixture {
protected:
    Seen Run(const Input& input, const Sharing& sharing) {
        ScopedSharing scoped(sharing);
        ComRef<CDICsvConvXML> object = NewObject();
        ComRef<TestCallback> callback = TestCallback::Create();
        CDICsvConvXML* raw = object.get();
        const ULONG cancelAt = input.cancelAt;
        callback->onProgress = [raw, cancelAt](ULONG progress, ULONG) {
            if (progress == cancelAt)
                raw->SetCancel();
        };
        const BstrHolder k(input.kind), v(input.version), d(Defs()), s(u"soft"), n(u"");
        HRESULT hr = E_FAIL;
        VARIANT data = TextVariant(Widen(Utf8Text(input.records)));
        if (input.convert) {
            hr = object->CsvConvToDeductionData(data, k.get(), v.get(), d.get(), s.get(), n.get(),
                                                callback.get());
        } else {
            const BstrHolder path(WriteCsv("in.csv", input.records));
            hr = object->CsvCheckToDeduction(path.get(), k.get(), v.get(), d.get(), callback.get());
        }
        const RunResult result = Finish(object.get(), hr, callback.get());
        VariantClear(&data);
        Seen seen;
        for (const CallbackEvent& e : result.events)
            seen.events.push_back(EventText(e));
        seen.error = result.error;
        // Document ids count on from run to run (they are unique in the
        // process): the runs' documents are compared without them.
        for (Document document : Documents(object.get())) {
            document.xml = BlankAttribute(document.xml, "id");
            seen.documents.push_back(std::move(document));
        }
        return seen;
    }

    static std::vector<Cells> ErrorsInEveryThird(int count) {
        std::vector<Cells> records = Records(count);
        for (size_t i = 0; i < records.size(); i += 3) {
            records[i][5] = "";   // the name (column 6) is required
            records[i][7] = "x";  // the amount (column 8) is a number
        }
        return records;
    }

    static std::vector<Cells> Groups001(int count) {
        std::vector<Cells> records;
        for (int i = 0; i < count; ++i)
            records.push_back(Record001(i, i % 7 == 0 ? "G2" : "G1"));
        return records;
    }

    FixedClock clock_{{2024, 1, 31, 15, 30, 45, 123}};
};

TEST_F(SharedRecordChecksTest, RunsShowTheirCallerWhatChecksOnTheRunsThreadShow) {
    const Input inputs[] = {
        {"clean, checked", u"005", u"1.0", Records(60), false, 0},
        {"clean, converted", u"005", u"1.0", Records(60), true, 0},
        {"errors, checked", u"005", u"1.0", ErrorsInEveryThird(60), false, 0},
        {"errors, converted", u"005", u"1.0", ErrorsInEveryThird(60), true, 0},
        {"groups over their limit", u"001", u"1.1", Groups001(130), true, 0},
        {"cancelled while checking", u"005", u"1.0", ErrorsInEveryThird(60), false, 31},
        {"cancelled while converting", u"005", u"1.0", Records(60), true, 31},
    };
    for (const Input& input : inputs) {
        const Seen alone = Run(input, kRunThreadAlone);
        EXPECT_EQ(Run(input, kShared), alone) << input.name;
        EXPECT_EQ(Run(input, kHelpersOnly), alone) << input.name;
        if (input.cancelAt != 0) {
            EXPECT_EQ(alone.events.size(), input.cancelAt + 2) << input.name;  // start, stop
            EXPECT_EQ(alone.error, "") << input.name;
        }
    }
}

}  // namespace
}  // namespace tovrel::test
