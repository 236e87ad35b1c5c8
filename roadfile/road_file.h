#pragma once

#include "road_layout.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <system_error>

namespace quillet {

inline constexpr const char* RoadFileName = "road.bin";

enum class Transfer { Read, Write };

// Storage that fails, is slow or is changed by another program, for tests: asked before each
// transfer reaches the system; a non-empty error fails that transfer as the storage would.
// Empty for the real disk. A pass over sixteen blocks or more asks from two threads: its reads
// in any order, its writes one at a time in the file's order.
using StorageFault =
    std::function<std::error_code(Transfer transfer, std::int64_t offset, std::size_t size)>;

struct FileOptions {
    // The block: what a pass writes per system call, between two multiples of it in the file,
    // reading it in pieces the processor can cache; and what a handle holds of the file.
    // Fields are 4 bytes, and one call per field would be far too slow on a large file. A
    // small file gets a block of its own size.
    std::size_t blockSize = 1u << 21;
    // The real disk, unless a test stands failing or slow storage in for it.
    StorageFault storage = {};
};

// Where "road.bin" lives, and how to open it.
struct RoadLocation {
    RoadLocation(std::filesystem::path folderPath, FileOptions fileOptions = {})
        : folder(std::move(folderPath)), options(fileOptions) {}
    std::filesystem::path folder;
    FileOptions options;
};

// What a handle is for. A handle that changes the file keeps every other program from writing
// it while it is open, where the system can (Windows); one that only reads lets them.
enum class FileUse { Reading, Changing };

// The folder, the platform's separator and "road.bin", with nothing else inserted or removed.
std::filesystem::path roadFilePath(const std::filesystem::path& folder);

class NativeFile;
struct SharedBlock;

// Positioned 4-byte access to "road.bin" at 1-based positions, little-endian, in place.
// Reads past the end of the file yield zero bytes; writes past it extend the file.
//
// Every handle on one file in this process reads and writes one shared block of it, as
// processes share the system's page cache: what one handle writes, the others read at once,
// and no write-back can put stale bytes over another handle's. A handle for changing opens the
// file read-write or, where that is refused, read-only; a change through a read-only handle is
// refused before anything is written. Before each write into the file, the handle checks that
// another program has not shortened or replaced it (FileChanged), and then writes nothing.
// A pass over many records (passRecords) works in blocks of its own, after the shared block
// has gone into the file.
class RoadFile {
public:
    explicit RoadFile(const RoadLocation& location, FileUse use = FileUse::Changing);
    // Puts this handle's pending writes into the file on the way out of a failed operation,
    // so that what was done stays done; close() is the call that reports failures.
    ~RoadFile();
    RoadFile(const RoadFile&) = delete;
    RoadFile& operator=(const RoadFile&) = delete;

    std::int32_t ReadInt32(std::int32_t position);
    float ReadFloat32(std::int32_t position);
    void WriteFloat32(std::int32_t position, float value);

    // What a pass does to a block of whole records, on whichever thread read them: returns the
    // bytes among them it changed (empty for none), which then go into the file. A record that
    // two blocks share is worked in each, maybe after the other's part of it went into the
    // file, so each field's new bytes must follow from that field alone.
    using RecordWork = std::function<std::span<const std::byte>(std::span<std::byte> records)>;
    // Runs `work` over `count` records of `recordSize` bytes from `position` on, a block of
    // them at a time, and tells `finished`, on this thread and in order, how many records are
    // done. Each block goes into the file only after every block before it, so that a pass
    // that fails has done its records up to a point; it throws the first failure in the file's
    // order. Nothing is written, nor refused, for a pass that changes nothing.
    void passRecords(std::int32_t position, std::int32_t recordSize, std::int32_t count,
                     const RecordWork& work, const std::function<void(std::int32_t)>& finished);

    // Throws the reason when the file was opened read-only, because it may not be changed.
    void requireWritable() const;

    // Bytes in the file, counting writes not yet in it.
    std::int64_t length() const;
    void close();
    const std::filesystem::path& path() const { return path_; }

private:
    std::byte* fieldAt(std::int32_t position);
    // Marks bytes of the block as changed, to go into the file with it.
    void toChange(std::span<const std::byte> bytes);
    // Moves the block to start at `start`, putting what was changed in it into the file first.
    void moveBlock(std::int64_t start);
    // Puts the block's changed bytes into the file through `through`.
    void flush(NativeFile& through);

    std::filesystem::path path_;
    std::unique_ptr<NativeFile> file_;
    std::shared_ptr<SharedBlock> block_;
    // Whether this handle changed bytes that are not in the file yet.
    bool wrote_ = false;
    bool closed_ = false;
};

} // namespace quillet
