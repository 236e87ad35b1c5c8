/*
 * Wraps the platform's system calls so that a Decide function is asked before each call and may
 * replace its answer. callsWith copies platformCalls() and swaps each member for a lambda holding
 * the decider and a copy of the real calls. Reads and writes go through answered. Size and lookup
 * can fail before the real call or have their size overwritten after it. An answered flush is
 * skipped, while close always runs. FailingCall is a ready decider that answers one chosen call,
 * picked by count or by byte.
 */
#include "system_call_faults.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace quillet::testing {

namespace {
// A read or a write as `decide` answers it, else as the system does.
template <typename Bytes, typename Transfer>
std::error_code answered(const Decide& decide, Call call, const Transfer& system, NativeHandle file,
                         std::int64_t offset, Bytes bytes, std::size_t& done) {
    const std::optional<Answer> answer = decide(call, offset, bytes.size());
    // Reset first, so an answer that moves nothing reports zero bytes done.
    done = 0;
    // A size answer means nothing to a transfer, so the call goes to the system as if unanswered.
    if (!answer || answer->size)
        return system(file, offset, bytes, done);
    // An error wins over moves. moves of 0 with no error is a success that moved nothing.
    if (answer->error || answer->moves == 0)
        return answer->error;
    // A short transfer: moves of 10 on a 4096-byte span passes only the first 10 bytes, so done is
    // at most 10. Larger values are clamped to the span.
    return system(file, offset, bytes.first(std::min(*answer->moves, bytes.size())), done);
}
} // namespace

SystemCalls callsWith(Decide decide) {
    const SystemCalls& system = platformCalls();
    SystemCalls calls = system;
    calls.read = [decide, system](NativeHandle file, std::int64_t offset, std::span<std::byte> out,
                                  std::size_t& done) {
        return answered(decide, Call::Read, system.read, file, offset, out, done);
    };
    calls.write = [decide, system](NativeHandle file, std::int64_t offset,
                                   std::span<const std::byte> data, std::size_t& done) {
        return answered(decide, Call::Write, system.write, file, offset, data, done);
    };
    calls.size = [decide, system](NativeHandle file, std::int64_t& size) {
        // Size and LookUp are asked with offset and size 0. An error skips the real call and
        // leaves size untouched.
        const std::optional<Answer> answer = decide(Call::Size, 0, 0);
        if (answer && answer->error)
            return answer->error;
        const std::error_code error = system.size(file, size);
        if (answer && answer->size)
            size = *answer->size;
        return error;
    };
    calls.lookUp = [decide, system](const std::filesystem::path& path, NamedFile& named) {
        const std::optional<Answer> answer = decide(Call::LookUp, 0, 0);
        if (answer && answer->error)
            return answer->error;
        const std::error_code error = system.lookUp(path, named);
        if (answer && answer->size)
            named.size = *answer->size;
        return error;
    };
    calls.flush = [decide, system](NativeHandle file) {
        const std::optional<Answer> answer = decide(Call::Flush, 0, 0);
        // Any answer skips the real flush, so an Answer with no error makes flush succeed without
        // flushing.
        return answer ? answer->error : system.flush(file);
    };
    calls.close = [decide, system](NativeHandle file) {
        const std::optional<Answer> answer = decide(Call::Close, 0, 0);
        // The real close runs before the answer is returned, so the handle is released even when a
        // failure is reported.
        const std::error_code error = system.close(file);
        return answer ? answer->error : error;
    };
    return calls;
}

SystemCalls slowCalls() {
    return callsWith([](Call call, std::int64_t, std::size_t) -> std::optional<Answer> {
        if (call == Call::Write)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return std::nullopt;
    });
}

// Calls of other kinds are not counted. With badByte set, a call at 4096 of 4096 bytes covers byte
// 5000 and answers, while one at 0 does not. Once failedAt is set, later calls over that byte pass
// through.
std::optional<Answer> FailingCall::operator()(Call call, std::int64_t offset, std::size_t size) {
    if (call != failing)
        return std::nullopt;
    ++count;
    const bool fails = badByte < 0 ? count == failAt
                                   : failedAt < 0 && offset <= badByte &&
                                         badByte < offset + static_cast<std::int64_t>(size);
    if (!fails)
        return std::nullopt;
    failedAt = offset;
    return answer;
}

} // namespace quillet::testing
