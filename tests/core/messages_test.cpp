// Every kind of error as the player reads it: each message names the file it is about, says
// what to do and, for a run that stopped part-way, how far it got.

#include "messages.h"
#include "road_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quillet {
namespace {

using form::Moment;
using enum ErrorKind;

const std::filesystem::path File = std::filesystem::path("games") / "KESTREL" / "road.bin";
const std::error_code Failing = std::make_error_code(std::errc::io_error);
const RunProgress LeftHandRun{RunProgress::Operation::LeftHand, 17, 40};
const RunProgress SpeedRun{RunProgress::Operation::SpeedChange, 39, 40, 3, 9};
const RunProgress WholeLeftHandRun{RunProgress::Operation::LeftHand, 40, 40};

std::vector<std::int64_t> numbersIn(const std::string& text) {
    std::vector<std::int64_t> numbers;
    for (std::size_t at = text.find_first_of("0123456789"); at != std::string::npos;
         at = text.find_first_of("0123456789", at)) {
        const std::size_t end = text.find_first_not_of("0123456789", at);
        numbers.push_back(std::stoll(text.substr(at, end - at)));
        at = end;
    }
    return numbers;
}

struct MessageCase {
    const char* name;
    RoadError error;
    Moment moment = Moment::Click;
    form::Surroundings surroundings = {};
};
void PrintTo(const MessageCase& row, std::ostream* out) {
    *out << row.name;
}

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, NameTheFileTheRemedyAndHowFar) {
    const MessageCase& row = GetParam();
    const form::Message message = form::messageFor(row.error, row.moment, row.surroundings);
    const std::string text = message.text();
    EXPECT_EQ(message.kind, row.error.kind);
    EXPECT_FALSE(message.happened.empty());
    EXPECT_FALSE(message.remedy.empty());
    if (!row.error.file.empty()) {
        EXPECT_NE(message.happened.find(displayPath(File)), std::string::npos) << text;
    }
    if (row.error.run) {
        // Each number in its place: done, then of how many; primary, then secondary.
        const RunProgress& run = *row.error.run;
        std::vector<std::int64_t> expected{run.done, run.count};
        if (run.operation == RunProgress::Operation::SpeedChange)
            expected.insert(expected.end(), {run.secondaryDone, run.secondaryCount});
        else if (run.done == run.count)
            expected = {run.count};
        EXPECT_EQ(numbersIn(message.howFar), expected) << text;
    }
    EXPECT_EQ(message.closes, row.moment == Moment::StartUp && !refusesWrite(row.error.kind));
    EXPECT_NE(text.find(message.remedy), std::string::npos);
}

// A row a case, so that the table reads as one.
// clang-format off
const MessageCase Cases[] = {
    {"FileNotFoundAtStartUp", {.kind = FileNotFound, .file = File}, Moment::StartUp},
    {"FileNotFoundAnyMore", {.kind = FileNotFound, .file = File}},
    {"IsAFolder", {.kind = IsAFolder, .file = File}, Moment::StartUp},
    {"NotARegularFile", {.kind = NotARegularFile, .file = File}, Moment::StartUp},
    {"CannotOpen", {.kind = CannotOpen, .file = File, .cause = Failing}, Moment::StartUp},
    {"ReadFailedAtStartUp", {.kind = ReadFailed, .file = File, .cause = Failing, .at = 320}, Moment::StartUp},
    {"ReadFailedInARun", {.kind = ReadFailed, .file = File, .cause = Failing, .at = 4096, .run = LeftHandRun}},
    {"WriteFailedInARun", {.kind = WriteFailed, .file = File, .cause = Failing, .at = 4096, .run = SpeedRun}},
    {"CloseFailed", {.kind = CloseFailed, .file = File, .cause = Failing, .run = LeftHandRun}},
    {"SizeFailedAtStartUp", {.kind = SizeFailed, .file = File, .cause = Failing}, Moment::StartUp},
    {"FlushFailedAfterAConversion", {.kind = FlushFailed, .file = File, .cause = Failing, .run = WholeLeftHandRun}},
    {"FlushFailedBeforeTheSpeedProbe", {.kind = FlushFailed, .file = File, .cause = Failing, .run = SpeedRun}},
    {"ShortenedDuringARun", {.kind = FileChanged, .file = File, .cause = ChangedUnderHandle::Shortened, .run = LeftHandRun}},
    {"ReplacedDuringARun", {.kind = FileChanged, .file = File, .cause = ChangedUnderHandle::Replaced, .run = SpeedRun}},
    {"CountsChanged", {.kind = CountsChanged, .file = File, .table = RecordTable::Secondary, .count = 8, .expected = 4}},
    {"CheckFailed", {.kind = CheckFailed, .file = File, .cause = Failing, .run = SpeedRun}},
    {"NegativeCount", {.kind = NegativeCount, .file = File, .count = -3}, Moment::StartUp},
    {"TooManyRecords", {.kind = TooManyRecords, .file = File, .table = RecordTable::Both, .count = 9'099'507}},
    {"FileTooShort", {.kind = FileTooShort, .file = File, .expected = 2'000, .length = 1'000}},
    {"BadPosition", {.kind = BadPosition, .file = File, .at = -227}},
    {"EmptySpeedBox", {.kind = NotANumber}},
    {"NotANumber", {.kind = NotANumber, .text = "abc"}},
    {"SpeedTooLarge", {.kind = SpeedTooLarge, .text = "1e39"}},
    {"WriteDenied", {.kind = WriteDenied, .file = File, .owner = "root", .user = "player"}},
    {"WriteDeniedUnderWine", {.kind = WriteDenied, .file = File}, Moment::Click, {.underWine = true}},
    {"WriteDeniedAsAdministrator", {.kind = WriteDenied, .file = File}, Moment::Click, {.elevated = true}},
    {"FileInUseAtStartUp", {.kind = FileInUse, .file = File}, Moment::StartUp},
    {"FileReadOnly", {.kind = FileReadOnly, .file = File}},
    {"FileImmutable", {.kind = FileImmutable, .file = File}},
    {"MediumReadOnly", {.kind = MediumReadOnly, .file = File}},
    {"NoProgramFolder", {.kind = NoProgramFolder, .cause = Failing}, Moment::StartUp},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Kinds, Messages, ::testing::ValuesIn(Cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Messages, TheTableHasEveryKind) {
    std::set<ErrorKind> kinds;
    for (const MessageCase& row : Cases)
        kinds.insert(row.error.kind);
    // NoProgramFolder is the last kind.
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(NoProgramFolder) + 1);
}

} // namespace
} // namespace quillet
