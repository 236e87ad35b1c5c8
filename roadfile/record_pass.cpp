// A pass over many records, two blocks at a time on a large file: the kernel copies the page
// cache on two cores at once faster than on one, which the record loops alone cannot match.

#include "native_file.h"
#include "road_file.h"
#include "shared_block.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace quillet {

namespace {

// Where a second thread pays for its start, which takes about as long as copying a few blocks.
constexpr std::int64_t TwoThreadsFrom = 16; // blocks

constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

// A piece is read and worked before the next is read: 512 KiB stays in the second level cache
// of the processors measured, where the work finds it. Once a pass has written a block it reads
// the rest whole: a block that goes back into the file is copied out of the cache again anyway,
// and the calls saved took a flip from 1.28 of its floor to 1.24, a speed change from 1.17 to
// 1.13, where a call costs 2.5 µs. On Windows a pass reads its blocks whole: under Wine a call
// costs so much more that 2 MiB reads measured a walk at 2.0 of its floor against 3.4 in
// 512 KiB, a flip 2.1 against 2.6.
#ifdef _WIN32
constexpr std::int64_t PieceBytes = std::numeric_limits<std::int64_t>::max();
#else
constexpr std::int64_t PieceBytes = std::int64_t{1} << 19;
#endif
constexpr auto Page = static_cast<std::int64_t>(PageAlignedBytes::Alignment);

// What the threads of one pass share: each takes the next block not yet taken as it comes
// free, so that while the reporting thread paints the other goes on, and a block goes into the
// file only once every block before it is done. Only a block that writes waits, so a pass that
// writes nothing runs its threads side by side.
class PassTurns {
public:
    PassTurns(int threads, std::int64_t blocks) : blocks_(blocks), untaken_(threads) {
        for (int thread = 0; thread < 2; ++thread)
            current_[thread] = thread < threads ? thread : Never;
    }

    // The block thread `thread` is on, Never once it has stopped.
    std::int64_t current(int thread) const { return current_[thread].load(); }
    // Waits until every block before `block` (thread `thread`'s current one) is done; false
    // when one before it failed, and `block` is to be left alone.
    bool awaitTurn(int thread, std::int64_t block) {
        // A thread takes its blocks in order, one at a time: once the other is on a later block,
        // every block before this one is done. Spun, not slept: the other block is most often a
        // few microseconds from done, less than a sleep and a wake-up take.
        while (current_[1 - thread].load() < block && !failedBefore(block))
            std::this_thread::yield();
        return !failedBefore(block);
    }
    // Thread `thread` is done with its block and takes the next, if any is left.
    void takeNext(int thread) {
        const std::int64_t next = untaken_.fetch_add(1);
        current_[thread].store(next < blocks_ ? next : Never);
    }
    void stop(int thread) { current_[thread].store(Never); }
    // Thread `thread` stops at `block` on the exception being handled; −1 stops every block.
    void fail(int thread, std::int64_t block) {
        {
            const std::lock_guard held(lock_);
            if (block < failedBlock_.load()) {
                failedBlock_.store(block);
                failure_ = std::current_exception();
            }
        }
        stop(thread);
    }
    bool failedBefore(std::int64_t block) const { return failedBlock_.load() < block; }
    // Blocks done from the first on, with none missing between them and none failed.
    std::int64_t doneBlocks() const {
        return std::max<std::int64_t>(
            0, std::min({blocks_, failedBlock_.load(), current_[0].load(), current_[1].load()}));
    }
    std::exception_ptr failure() const { return failure_; }

    // Set only by the thread whose turn it is to write.
    std::int64_t writtenEnd = 0;

private:
    std::int64_t blocks_;
    std::atomic<std::int64_t> untaken_;
    std::atomic<std::int64_t> current_[2];
    std::atomic<std::int64_t> failedBlock_ = Never;
    std::mutex lock_;
    std::exception_ptr failure_;
};

} // namespace

void RoadFile::passRecords(std::int32_t position, std::int32_t recordSize, std::int32_t count,
                           const RecordWork& work,
                           const std::function<void(std::int32_t)>& finished) {
    if (count <= 0 || recordSize <= 0)
        return;
    SharedBlock& shared = *block_;
    // What other handles changed goes first; they read the file again after the pass.
    if (shared.dirty())
        flush(*shared.writer);
    shared.start = SharedBlock::Nowhere;

    // A block is the bytes between two multiples of the block size: on some systems a write
    // that starts and ends where the page cache's own large pages do costs far less. A record
    // cut by a block's edge is worked in both blocks, and each writes only its own part.
    const auto blockSize = static_cast<std::int64_t>(shared.capacity);
    const std::int64_t first = std::int64_t{position} - 1;
    const std::int64_t end = first + std::int64_t{count} * recordSize;
    const std::int64_t firstBlock = first / blockSize;
    const std::int64_t blocks = (end - 1) / blockSize - firstBlock + 1;
    const auto blockStart = [&](std::int64_t block) {
        return block == 0 ? first : (firstBlock + block) * blockSize;
    };
    const auto blockEnd = [&](std::int64_t block) {
        return std::min(end, (firstBlock + block + 1) * blockSize);
    };
    // Records are read and worked a piece at a time, small enough to stay in the processor's
    // cache from the read to the work. The buffer holds the file's bytes at their place in a
    // page, and every read but a block's first starts at a page, in the file and in memory
    // alike: some processors copy far slower into memory that does not.
    const std::int64_t pieceSize = std::min(blockSize, PieceBytes);
    std::atomic<bool> blockWritten = false;
    const std::int64_t bufferBytes =
        std::min(end - first + Page, blockSize + 2 * (recordSize + Page));
    const std::int64_t knownLength = shared.fileSize;
    const int threads = blocks >= TwoThreadsFrom ? 2 : 1;
    PassTurns turns(threads, blocks);
    turns.writtenEnd = shared.writtenEnd;
    const auto recordsIn = [&](std::int64_t doneBlocks) {
        return static_cast<std::int32_t>(
            doneBlocks == 0 ? 0 : (blockEnd(doneBlocks - 1) - first) / recordSize);
    };

    // Reads and works records `fromRecord` to `toRecord` − 1 into `bytes`, whose first byte
    // holds the file's at `base`; returns where in the file the changes start and end.
    const auto readAndWork = [&](NativeFile::Reader reader, PageAlignedBytes& bytes,
                                 std::int64_t base, std::int64_t fromRecord,
                                 std::int64_t toRecord) {
        const std::int64_t readEnd = first + toRecord * recordSize;
        std::int64_t changedStart = std::numeric_limits<std::int64_t>::max();
        std::int64_t changedEnd = 0;
        std::int64_t worked = fromRecord;
        const std::int64_t readSize = blockWritten.load() ? blockSize : pieceSize;
        for (std::int64_t at = first + fromRecord * recordSize; at < readEnd;) {
            const std::int64_t until = std::min(readEnd, (at / readSize + 1) * readSize);
            const std::span<std::byte> piece(bytes.data() + (at - base),
                                             static_cast<std::size_t>(until - at));
            std::size_t got = 0;
            if (const std::error_code error = file_->readAt(at, piece, got, reader))
                throw readFailure(path_, at, error, 0);
            std::fill(piece.begin() + static_cast<std::ptrdiff_t>(got), piece.end(), std::byte{0});
            at = until;
            // The records now read whole.
            const std::int64_t whole = (until - first) / recordSize;
            if (whole == worked)
                continue;
            const std::span<std::byte> records(
                bytes.data() + (first + worked * recordSize - base),
                static_cast<std::size_t>((whole - worked) * recordSize));
            worked = whole;
            const std::span<const std::byte> changed = work(records);
            if (changed.empty())
                continue;
            const std::int64_t changedAt = base + (changed.data() - bytes.data());
            changedStart = std::min(changedStart, changedAt);
            changedEnd =
                std::max(changedEnd, changedAt + static_cast<std::int64_t>(changed.size()));
        }
        return std::pair{changedStart, changedEnd};
    };

    const auto runBlocks = [&](int thread, bool reports) {
        PageAlignedBytes bytes(static_cast<std::size_t>(bufferBytes));
        const auto reader = thread == 0 ? NativeFile::Reader::First : NativeFile::Reader::Second;
        for (std::int64_t block; (block = turns.current(thread)) != Never;) {
            try {
                if (turns.failedBefore(block))
                    break;
                const std::int64_t start = blockStart(block);
                const std::int64_t stop = blockEnd(block);
                const std::int64_t fromRecord = (start - first) / recordSize;
                const std::int64_t toRecord =
                    std::min<std::int64_t>(count, (stop - first + recordSize - 1) / recordSize);
                const std::int64_t base = (first + fromRecord * recordSize) / Page * Page;
                auto [changedStart, changedEnd] =
                    readAndWork(reader, bytes, base, fromRecord, toRecord);
                // From the first change to the last: what lies between goes back as it was.
                changedStart = std::max(changedStart, start);
                changedEnd = std::min(changedEnd, stop);
                if (changedStart < changedEnd) {
                    if (!turns.awaitTurn(thread, block))
                        break;
                    requireWritable();
                    const std::span<const std::byte> changed(
                        bytes.data() + (changedStart - base),
                        static_cast<std::size_t>(changedEnd - changedStart));
                    std::size_t written = 0;
                    const std::error_code error =
                        file_->writeAt(changedStart, changed, written, knownLength);
                    if (error.category() != changedUnderHandleCategory())
                        turns.writtenEnd = changedStart + static_cast<std::int64_t>(written);
                    if (error)
                        throw writeFailure(path_, error, turns.writtenEnd);
                    blockWritten.store(true);
                }
                turns.takeNext(thread);
                if (reports)
                    finished(recordsIn(turns.doneBlocks()));
            } catch (...) {
                turns.fail(thread, block);
                return;
            }
        }
        turns.stop(thread);
    };

    std::thread helper;
    if (threads == 2)
        helper = std::thread(runBlocks, 1, false);
    runBlocks(0, true);
    if (helper.joinable()) {
        // The helper's last blocks, reported as they are done.
        try {
            for (std::int64_t reported = -1; turns.current(1) != Never;) {
                const std::int64_t done = turns.doneBlocks();
                if (done == reported) {
                    std::this_thread::yield();
                    continue;
                }
                reported = done;
                finished(recordsIn(done));
            }
            finished(recordsIn(turns.doneBlocks()));
        } catch (...) {
            turns.fail(0, -1);
        }
        helper.join();
    }
    shared.writtenEnd = turns.writtenEnd;
    if (!turns.failure())
        return;
    try {
        std::rethrow_exception(turns.failure());
    } catch (const RoadError& error) {
        // Raised before the blocks below it were done: how far the pass got is known now.
        if (!error.writtenBefore())
            throw;
        throw RoadError(error.kind(), error.what(), turns.writtenEnd);
    }
}

} // namespace quillet
