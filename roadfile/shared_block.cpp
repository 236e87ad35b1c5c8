#include "shared_block.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace quillet {

namespace {

constexpr std::int64_t PageSize = 4096;

// The blocks of the files open in this process, by the files' identity: every handle on one
// file finds the same block, whatever path it was opened by.
std::mutex registryLock;
std::map<FileIdentity, std::weak_ptr<SharedBlock>>& registry() {
    static std::map<FileIdentity, std::weak_ptr<SharedBlock>> blocks;
    return blocks;
}

} // namespace

std::shared_ptr<SharedBlock> blockFor(const NativeFile& file, const FileOptions& options) {
    const std::lock_guard lock(registryLock);
    std::weak_ptr<SharedBlock>& entry = registry()[file.identity()];
    if (std::shared_ptr<SharedBlock> existing = entry.lock())
        return existing;
    const std::int64_t fileSize = file.size();
    // A small file needs no more than itself; no block is smaller than a record.
    const auto whole = static_cast<std::uint64_t>(
        (std::max<std::int64_t>(fileSize, 1) + PageSize - 1) / PageSize * PageSize);
    const std::uint64_t capacity = std::max<std::uint64_t>(
        std::min<std::uint64_t>(options.blockSize, whole), layout::PrimaryRecordSize);
    auto* block = new SharedBlock(file.identity(), capacity, fileSize);
    std::shared_ptr<SharedBlock> shared(block, [](SharedBlock* gone) {
        const std::lock_guard released(registryLock);
        const auto found = registry().find(gone->identity);
        if (found != registry().end() && found->second.expired())
            registry().erase(found);
        delete gone;
    });
    entry = shared;
    return shared;
}

} // namespace quillet
