#pragma once

#include "road_error.h"
#include "road_layout.h"
#include "system_calls.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <system_error>

namespace quillet {

inline constexpr const char* RoadFileName = "road.bin";

struct FileOptions {
    // What a pass reads, works and writes back at a time, between two multiples of it in the
    // file: one call per 4-byte field would be far too slow on a large file. On Linux a block
    // that stays in the processor's cache from the read to the write copies fastest; a Windows
    // call costs far more than a Linux one, and fewer of them pay more than the cache.
#ifdef _WIN32
    std::size_t blockSize = std::size_t{4} << 20;
#else
    std::size_t blockSize = std::size_t{512} << 10;
#endif
    // The system's calls, unless a test stands failing or slow ones in for them.
    SystemCalls calls = platformCalls();
    // After a flush failed: the system may have dropped the writes that did not reach the disk
    // and yet hold them as written, so every block a pass covers goes back to the file, changed
    // or not, for the flush at its end to carry to the disk.
    bool rewriteEveryBlock = false;
};

// Where "road.bin" lives, and how to open it.
struct RoadLocation {
    RoadLocation(std::filesystem::path folderPath, FileOptions fileOptions = {})
        : folder(std::move(folderPath)), options(std::move(fileOptions)) {}
    std::filesystem::path folder;
    FileOptions options;
};

// What a handle is for. A handle that changes the file keeps every other program from writing
// it while it is open, where the system can (Windows); one that only reads lets them.
enum class FileUse { Reading, Changing };

// The folder, the platform's separator and "road.bin", with nothing else inserted or removed.
std::filesystem::path roadFilePath(const std::filesystem::path& folder);

class NativeFile;

// Positioned 4-byte access to "road.bin" at 1-based positions, little-endian, in place, each
// straight to the system, whose page cache keeps every handle on the file coherent. Reads past
// the end of the file yield zero bytes; writes past it extend the file.
//
// A handle for changing opens the file read-write or, where that is refused, read-only; a
// change through a read-only handle is refused before anything is written. Before each write
// the handle checks that another program has not shortened or replaced the file, and on
// closing that it still has not; either way it raises FileChanged and writes nothing more.
// A handle that wrote closes only once its writes are on the disk. Every error raised after a
// write says how far the handle's work got (writtenBefore).
class RoadFile {
public:
    explicit RoadFile(const RoadLocation& location, FileUse use = FileUse::Changing);
    ~RoadFile();
    RoadFile(const RoadFile&) = delete;
    RoadFile& operator=(const RoadFile&) = delete;

    std::int32_t ReadInt32(std::int32_t position);
    float ReadFloat32(std::int32_t position);
    void WriteFloat32(std::int32_t position, float value);

    // What a pass does to the whole records read into `records`: returns the bytes among them
    // it changed (empty for none), which then go into the file. A record that two blocks share
    // is worked in each, after the first block's part of it went into the file, so each
    // field's new bytes must follow from that field alone.
    using RecordWork = std::function<std::span<const std::byte>(std::int64_t offset,
                                                                std::span<std::byte> records)>;
    // Runs `work` over `count` records of `recordSize` bytes from `position` on, a block at a
    // time (`offset` is where the block's first record starts in the file), and tells `finished`
    // after each block how many records are done. A pass that fails has done its records up to a
    // point. A read that comes back shorter than the file was at the open raises FileChanged.
    // Nothing is written, nor refused, for a pass that changes nothing.
    void passRecords(std::int32_t position, std::int32_t recordSize, std::int32_t count,
                     const RecordWork& work, const std::function<void(std::int32_t)>& finished);

    // Throws the reason when the file was opened read-only, because it may not be changed.
    void requireWritable() const;

    // Bytes in the file now.
    std::int64_t length() const;
    // Returns once every write so far is on the disk (FlushFailed if the system cannot say so).
    void flush();
    // For a handle that changes the file, first checks that the file is still the one it
    // opened, no shorter than it was, then flushes: a run that cannot tell has not succeeded.
    void close();
    const std::filesystem::path& path() const { return path_; }

private:
    std::int64_t offsetOf(std::int32_t position) const;
    // Reads `out`, zeros past the end of the file; FileChanged if it ends below `mustGet`.
    void readAt(std::int64_t offset, std::span<std::byte> out, std::int64_t mustGet);
    // Writes `data` into the file, once it is checked to be the one opened.
    void writeAt(std::int64_t offset, std::span<const std::byte> data);
    // FileChanged for what another program did, or the system's error where it could not tell.
    void requireUnchanged(bool wholeCheck) const;
    RoadError failure(ErrorFacts facts) const;

    std::filesystem::path path_;
    std::unique_ptr<NativeFile> file_;
    FileUse use_;
    std::size_t blockSize_;
    bool rewriteEveryBlock_;
    // Whether a write went into the file since the last flush.
    bool unflushed_ = false;
    // The file's length at the open, and past it where this handle wrote.
    std::int64_t knownLength_ = 0;
    // Every byte the handle's work changed below this offset is in the file.
    std::int64_t doneEnd_ = 0;
    bool closed_ = false;
};

} // namespace quillet
