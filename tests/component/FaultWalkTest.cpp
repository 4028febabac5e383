// Faults injected into whole runs through the facade: every file-system call
// of a run fails in turn, the output folder becomes read-only part way,
// allocations fail one after another, files change under the run's feet,
// and the caller's progress sink throws. Every run must end with a defined
// result, leave no partial or temporary file, and leave the output folder as
// the output rules say: a failed run leaves the folder as it was, and names
// (WrittenFiles) whatever of it the file system would not let it undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

#include <tovrel/component/Converter.h>
#include <tovrel/component/WorkerCount.h>
#include <tovrel/platform/Bstr.h>
#include "AllocationFaults.h"
#include "ComponentFixture.h"
#include "FaultyFileSystem.h"
#include "FixedClock.h"
#include "pipeline/OutputStaging.h"
#include "xml/XercesSecurity.h"

namespace tovrel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnexpected = "00000-000-HCD6000E";
// Walks longer than this many steps take every n-th step only, so that a
// walk stays within seconds (under the sanitizers too).
constexpr uint64_t kMaxWalkSteps = 1500;

enum class Operation { kConvertFile, kConvertData, kCheck };

// The walks run twice: as a small run is written (every file after the
// pass), and as a large one, whose documents are written ahead by writer
// threads while the pass goes on.
class WritingAhead {
public:
    explicit WritingAhead(bool ahead) {
        OutputStaging::SetWriteAheadFrom(ahead ? 1 : OutputStaging::kWriteAheadFrom);
    }
    ~WritingAhead() { OutputStaging::SetWriteAheadFrom(OutputStaging::kWriteAheadFrom); }
    WritingAhead(const WritingAhead&) = delete;
    WritingAhead& operator=(const WritingAhead&) = delete;
};

constexpr bool kBothWays[] = {false, true};

const char* WayName(bool ahead) {
    return ahead ? "written ahead" : "written after the pass";
}

struct Walk {
    Operation operation;
    bool ahead;
};

// Every operation as a small run does it, and the file conversion also as
// a large one (the others write no files).
constexpr Walk kWalks[] = {
    {Operation::kConvertFile, false},
    {Operation::kConvertData, false},
    {Operation::kCheck, false},
    {Operation::kConvertFile, true},
};

const char* Name(Operation operation) {
    switch (operation) {
        case Operation::kConvertFile:
            return "file conversion";
        case Operation::kConvertData:
            return "data conversion";
        case Operation::kCheck:
            return "check";
    }
    return "?";
}

using Folder = std::map<std::string, std::string>;

struct Outcome {
    HRESULT started = E_FAIL;
    HRESULT stopped = E_FAIL;
    std::string error;
    std::vector<Document> documents;
    Folder folder;
    std::vector<std::string> written;  // the names WrittenFiles gives, in the folder
};

// Document identifiers count up within the process; the rest of a document
// is the same in every run.
std::string WithoutIds(std::string text) {
    static const std::string kId = " id=\"";
    for (size_t at = text.find(kId); at != std::string::npos; at = text.find(kId, at + 1)) {
        const size_t end = text.find('"', at + kId.size());
        if (end == std::string::npos)
            break;
        text.erase(at + kId.size(), end - at - kId.size());
    }
    return text;
}

// The steps of a walk: all of them up to kMaxWalkSteps, else evenly spread.
std::vector<uint64_t> WalkSteps(uint64_t count) {
    std::vector<uint64_t> steps;
    const uint64_t stride =
        count <= kMaxWalkSteps ? 1 : (count + kMaxWalkSteps - 1) / kMaxWalkSteps;
    for (uint64_t n = 1; n <= count; n += stride)
        steps.push_back(n);
    return steps;
}

class FaultWalkTest : public ComponentFixture {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        fs::create_directory(Out());
        csv_ = WriteCsv("three.csv", Records(3));
        // A file the run replaces, and one of another program.
        initial_ = {{"国民年金保険料等控除証明書_00001_山田　太郎1.xml", "an older file"},
                    {"other.txt", "another program's file"}};
        ResetFolder();
    }

    fs::path Out() const { return dir_.path() / "out"; }

    void ResetFolder() const {
        fs::remove_all(Out());
        fs::create_directory(Out());
        for (const auto& [name, bytes] : initial_)
            dir_.Write("out/" + name, bytes);
    }

    // One run on a fresh object; arm() and disarm() bracket everything the
    // run does, up to the end of its worker thread.
    Outcome Run(Operation operation, const std::function<void()>& arm = {},
                const std::function<void()>& disarm = {}) const {
        ComRef<CDICsvConvXML> object = NewObject();
        ComRef<TestCallback> callback = TestCallback::Create();
        callback->onProgress = onProgress;
        const BstrHolder path(csv_), kind(u"005"), version(u"1.0"), defs(Defs()), soft(u"soft"),
            none(u""), out(dir_.U16Path("out"));
        VARIANT data = TextVariant(Widen(Utf8Text(Records(3))));
        Outcome outcome;
        if (arm)
            arm();
        switch (operation) {
            case Operation::kConvertFile:
                outcome.started =
                    object->CsvConvToDeduction(path.get(), kind.get(), version.get(), defs.get(),
                                               soft.get(), none.get(), out.get(), callback.get());
                break;
            case Operation::kConvertData:
                outcome.started =
                    object->CsvConvToDeductionData(data, kind.get(), version.get(), defs.get(),
                                                   soft.get(), none.get(), callback.get());
                break;
            case Operation::kCheck:
                outcome.started = object->CsvCheckToDeduction(path.get(), kind.get(), version.get(),
                                                              defs.get(), callback.get());
                break;
        }
        const bool stopped = FAILED(outcome.started) || callback->WaitForStop();
        WorkerCount::WaitUntilNone();
        if (disarm)
            disarm();
        VariantClear(&data);
        EXPECT_TRUE(stopped);
        if (SUCCEEDED(outcome.started))
            outcome.stopped = callback->StopResult();
        outcome.error = Error(object.get());
        outcome.documents = Documents(object.get());
        for (Document& document : outcome.documents)
            document.xml = WithoutIds(document.xml);
        for (const std::u16string& file :
             static_cast<const Converter&>(*object.get()).WrittenFiles())
            outcome.written.push_back(fs::path(Narrow(file)).filename().string());
        outcome.folder = FolderSnapshot(Out());
        for (auto& [name, bytes] : outcome.folder)
            bytes = WithoutIds(bytes);
        ResetFolder();
        return outcome;
    }

    // A run that met a fault: a success exactly like the run without it, or
    // a failure with a detail error text (only HCD6000E when allocations
    // fail), no documents, and the folder as it was before, but for what the
    // run names as left (complete files of the run, a file from before under
    // a temporary name).
    // removalRefused: the file system refused to remove or rename a file
    // back; what it refused stays, under its temporary name (the run's
    // staged files, or the empty write probe of the output folder check), or
    // under a target name, and the run names it.
    void ExpectDefined(Outcome faulty, const Outcome& clean, bool allocationFault,
                       bool removalRefused = false) const {
        if (removalRefused)
            std::erase_if(faulty.folder, [](const auto& entry) {
                return entry.first.starts_with("~tovrel-") ||
                       (entry.first.ends_with(".TMP") && entry.second.empty());
            });
        if (SUCCEEDED(faulty.started) && faulty.stopped == S_OK) {
            EXPECT_EQ(faulty.error, "");
            EXPECT_EQ(faulty.documents, clean.documents);
            EXPECT_EQ(faulty.folder, clean.folder);
            return;
        }
        if (SUCCEEDED(faulty.started)) {
            EXPECT_EQ(faulty.stopped, E_FAIL);
        }
        if (allocationFault || FAILED(faulty.started)) {
            EXPECT_EQ(faulty.error, kUnexpected);
        } else {
            EXPECT_FALSE(faulty.error.empty());
        }
        EXPECT_TRUE(faulty.documents.empty());
        const auto named = [&faulty](const std::string& name) {
            return std::find(faulty.written.begin(), faulty.written.end(), name) !=
                   faulty.written.end();
        };
        for (const auto& [name, bytes] : faulty.folder) {
            const auto before = initial_.find(name);
            const auto written = clean.folder.find(name);
            const bool fromBefore = before != initial_.end() && before->second == bytes;
            const bool complete = written != clean.folder.end() && written->second == bytes;
            // Only an undo the file system refused leaves anything.
            EXPECT_TRUE(fromBefore || (removalRefused && named(name) &&
                                       (complete || name.starts_with("~tovrel-"))))
                << name;
        }
        for (const std::string& name : faulty.written)
            EXPECT_TRUE(faulty.folder.count(name) == 1 || name.starts_with("~tovrel-")) << name;
        // A file the run replaces is there, old or new, at every moment.
        for (const auto& [name, bytes] : initial_)
            EXPECT_EQ(faulty.folder.count(name), 1u) << name << " was removed";
    }

    std::u16string csv_;
    Folder initial_;
    std::function<void(ULONG, ULONG)> onProgress;
    // Result lists are named by the second; the clock stands still.
    FixedClock clock_{{2024, 1, 31, 15, 30, 45, 123}};
};

TEST_F(FaultWalkTest, EveryFailingFileCallEndsADefinedRun) {
    for (const auto [operation, ahead] : kWalks) {
        const WritingAhead way(ahead);
        SCOPED_TRACE(std::string(Name(operation)) + ", " + WayName(ahead));
        uint64_t calls = 0;
        Outcome clean;
        {
            FaultyFileSystem files;
            clean = Run(operation);
            calls = files.Calls();
        }
        ASSERT_EQ(clean.error, "");
        ASSERT_GT(calls, 0u);
        for (const uint64_t n : WalkSteps(calls)) {
            SCOPED_TRACE("failing call " + std::to_string(n));
            FaultyFileSystem files;
            files.FailCall(n);
            const Outcome faulty = Run(operation);
            const std::vector<FileCallInfo> failures = files.Failures();
            ExpectDefined(faulty, clean, false,
                          !failures.empty() && failures[0].call == FileCall::kRemoveFile);
        }
    }
}

TEST_F(FaultWalkTest, AnOutputFolderMadeReadOnlyPartWay) {
    for (const bool ahead : kBothWays) {
        SCOPED_TRACE(WayName(ahead));
        const WritingAhead way(ahead);
        uint64_t calls = 0;
        Outcome clean;
        {
            FaultyFileSystem files;
            clean = Run(Operation::kConvertFile);
            calls = files.Calls();
        }
        int failed = 0;
        for (uint64_t n = 1; n <= calls; ++n) {
            SCOPED_TRACE("read-only from call " + std::to_string(n));
            FaultyFileSystem files;
            files.ReadOnlyFrom(n);
            const Outcome faulty = Run(Operation::kConvertFile);
            bool removalRefused = false;
            for (const FileCallInfo& failure : files.Failures())
                removalRefused = removalRefused || failure.call == FileCall::kRemoveFile;
            ExpectDefined(faulty, clean, false, removalRefused);
            if (faulty.stopped == E_FAIL) {
                ++failed;
                // The folder check finds it read-only, or the writing does.
                EXPECT_TRUE(faulty.error == "99999-007-HCD6018E" ||
                            faulty.error == "00000-000-HCD6028E")
                    << faulty.error;
            }
        }
        EXPECT_GT(failed, 0);
    }
}

TEST_F(FaultWalkTest, EveryFailingAllocationEndsWithTheUnexpectedError) {
    // A failed allocation in the XML library's first initialisation leaves
    // it unusable for the process; held here, each run's own initialisation
    // only counts.
    XercesSecurity::InitializeLibrary();
    struct Release {
        ~Release() { XercesSecurity::TerminateLibrary(); }
    } release;
    for (const auto [operation, ahead] : kWalks) {
        const WritingAhead way(ahead);
        SCOPED_TRACE(std::string(Name(operation)) + ", " + WayName(ahead));
        const Outcome clean = Run(
            operation, [] { AllocationFaults::Arm(0); }, [] { AllocationFaults::Disarm(); });
        const uint64_t count = AllocationFaults::Count();
        ASSERT_EQ(clean.error, "");
        ASSERT_GT(count, 0u);
        for (const uint64_t n : WalkSteps(count)) {
            SCOPED_TRACE("failing allocation " + std::to_string(n) + " of " +
                         std::to_string(count));
            const Outcome faulty = Run(
                operation, [n] { AllocationFaults::Arm(n); }, [] { AllocationFaults::Disarm(); });

            ExpectDefined(faulty, clean, true);
        }
    }
}

// The definition folder goes away after the set-up has read the validation
// file. The validation tree is built from what set-up read; a conversion
// still has its template to read, and fails on it.
TEST_F(FaultWalkTest, ADefinitionFolderRemovedBetweenSetUpAndLoading) {
    const fs::path copy = dir_.path() / "defs";
    fs::copy(Narrow(Defs()), copy, fs::copy_options::recursive);
    // Both runs take their definitions from the copy that goes away.
    for (const Operation operation : {Operation::kConvertData, Operation::kCheck}) {
        SCOPED_TRACE(Name(operation));
        FaultyFileSystem files;
        // Set-up opens the validation file for its path check and its header
        // read, and the template for its path check. The folder goes at the
        // next open: the template's load, or for a check the CSV file.
        int vldOpens = 0;
        int tplOpens = 0;
        bool removed = false;
        files.before = [&](const FileCallInfo& info) {
            if (info.call != FileCall::kOpenForReading || removed)
                return;
            const std::string path = Narrow(info.path);
            if (path.ends_with("_vld.xml")) {
                ++vldOpens;
                return;
            }
            if ((path.ends_with("_tpl.xml") && ++tplOpens == 1) || vldOpens < 2)
                return;  // still set-up: a path check
            fs::remove_all(copy);
            removed = true;
        };
        ComRef<CDICsvConvXML> object = NewObject();
        VARIANT data = TextVariant(Widen(Utf8Text(Records(3))));
        const RunResult r =
            operation == Operation::kCheck
                ? Check(object.get(), csv_, u"005", u"1.0", Widen(copy.string()))
                : ConvertData(object.get(), data, u"005", u"1.0", Widen(copy.string()));
        VariantClear(&data);
        EXPECT_EQ(vldOpens, 2);  // never read again after set-up
        EXPECT_TRUE(removed);
        if (operation == Operation::kCheck) {
            EXPECT_TRUE(SUCCEEDED(r.stopped));
            EXPECT_EQ(r.error, "");
        } else {
            // The template cannot be loaded: the unexpected error.
            EXPECT_TRUE(FAILED(r.stopped));
            EXPECT_EQ(r.error, "00000-000-HCD6000E");
        }
        fs::copy(Narrow(Defs()), copy, fs::copy_options::recursive);
    }
}

// The CSV file grows or shrinks between taking its size and reading it.
TEST_F(FaultWalkTest, ACsvFileThatChangesSizeWhileBeingRead) {
    const std::string path = Narrow(csv_);
    const std::string original = ReadFileBytes(path);
    for (const int change : {-10, +10}) {
        SCOPED_TRACE(change);
        for (const Operation operation : {Operation::kConvertFile, Operation::kCheck}) {
            FaultyFileSystem files;
            files.before = [&](const FileCallInfo& info) {
                if (info.call == FileCall::kRead && Narrow(info.path) == path)
                    fs::resize_file(path, original.size() + change);
            };
            const Outcome faulty = Run(operation);
            EXPECT_EQ(faulty.stopped, E_FAIL);
            EXPECT_EQ(faulty.error, kUnexpected);
            EXPECT_EQ(faulty.folder, initial_);
            dir_.Write("three.csv", original);
        }
    }
}

TEST_F(FaultWalkTest, AProgressSinkThatThrows) {
    onProgress = [](ULONG progress, ULONG) {
        if (progress == 2)
            throw std::runtime_error("the caller's sink fails");
    };
    for (const Operation operation :
         {Operation::kConvertFile, Operation::kConvertData, Operation::kCheck}) {
        SCOPED_TRACE(Name(operation));
        const Outcome faulty = Run(operation);
        EXPECT_EQ(faulty.stopped, E_FAIL);
        EXPECT_EQ(faulty.error, kUnexpected);
        EXPECT_TRUE(faulty.documents.empty());
        EXPECT_EQ(faulty.folder, initial_);
    }
    // The object and the process go on working.
    onProgress = nullptr;
    EXPECT_EQ(Run(Operation::kConvertFile).stopped, S_OK);
}

// A cancel request that comes once the files are being moved into place is
// too late: the run succeeds with its documents and files, and says so.
TEST_F(FaultWalkTest, ACancelRequestDuringTheMovesIntoPlaceIsTooLate) {
    ComRef<CDICsvConvXML> object = NewObject();
    FaultyFileSystem files;
    files.before = [&](const FileCallInfo& info) {
        if (info.call == FileCall::kMoveReplacing)
            object->SetCancel();
    };
    const RunResult r = Convert(object.get(), csv_, dir_.U16Path("out"));
    EXPECT_EQ(r.stopped, S_OK);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Documents(object.get()).size(), 3u);
    const auto& component = static_cast<const Converter&>(*object.get());
    EXPECT_FALSE(component.LastRunCancelled());
    const std::vector<std::u16string> written = component.WrittenFiles();
    ASSERT_EQ(written.size(), 4u);
    for (const std::u16string& file : written)
        EXPECT_TRUE(fs::is_regular_file(Narrow(file))) << Narrow(file);
    EXPECT_EQ(ReadFileBytes(Out() / "other.txt"), "another program's file");
}

}  // namespace
}  // namespace tovrel::test

#if defined(__SANITIZE_ADDRESS__)
// The XML library keeps what its parser held when an allocation fails inside
// it (the allocation fault walk makes that happen); blocks the library
// allocated itself are not this program's to find.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libxerces-c\n";
}
#endif
