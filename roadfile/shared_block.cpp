#include "shared_block.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

// The memory of bytes gone, at most enough for a file's block and a pass's two, smallest
// first.
constexpr std::size_t SparesKept = 3;
std::mutex sparesLock;

} // namespace

PageAlignedBytes::Storage PageAlignedBytes::take(std::size_t size) {
    const std::size_t needed = size + Alignment - 1;
    {
        const std::lock_guard lock(sparesLock);
        std::vector<Storage>& kept = spares();
        // The smallest that fits, so that a small file does not take a large block's memory.
        const auto fits = std::find_if(kept.begin(), kept.end(),
                                       [&](const Storage& spare) { return spare.size >= needed; });
        if (fits != kept.end()) {
            Storage taken = std::move(*fits);
            kept.erase(fits);
            return taken;
        }
    }
    return allocate(needed);
}

void PageAlignedBytes::Release::operator()(std::byte* memory) const {
    std::free(memory);
}

PageAlignedBytes::Storage PageAlignedBytes::allocate(std::size_t size) {
#ifdef __linux__
    // A pass's first use of its blocks' memory took a page fault for each 4 KiB page, and on a
    // virtual machine where a fault costs 10 µs that was 15 ms of a start-up's walk; in the
    // system's 2 MiB pages, where it lets a program ask for them, it takes a few.
    constexpr std::size_t LargePage = std::size_t{2} << 20;
    if (size >= LargePage) {
        void* memory = nullptr;
        if (::posix_memalign(&memory, LargePage, size) != 0)
            throw std::bad_alloc();
        ::madvise(memory, size / LargePage * LargePage, MADV_HUGEPAGE);
        return {std::unique_ptr<std::byte, Release>(static_cast<std::byte*>(memory)), size};
    }
#endif
    void* memory = std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    return {std::unique_ptr<std::byte, Release>(static_cast<std::byte*>(memory)), size};
}

void PageAlignedBytes::giveBack(Storage storage) {
    const std::lock_guard lock(sparesLock);
    std::vector<Storage>& kept = spares();
    const auto at = std::find_if(kept.begin(), kept.end(),
                                 [&](const Storage& spare) { return spare.size >= storage.size; });
    kept.insert(at, std::move(storage));
    if (kept.size() > SparesKept)
        kept.erase(kept.begin());
}

std::vector<PageAlignedBytes::Storage>& PageAlignedBytes::spares() {
    // Never destroyed, so that bytes that outlive it still have somewhere to go.
    static auto* kept = new std::vector<Storage>;
    return *kept;
}

PageAlignedBytes::PageAlignedBytes(std::size_t size)
    : storage_(take(size)),
      bytes_(storage_.memory.get() +
             (Alignment - reinterpret_cast<std::uintptr_t>(storage_.memory.get()) % Alignment) %
                 Alignment),
      size_(size) {
}

PageAlignedBytes::~PageAlignedBytes() {
    giveBack(std::move(storage_));
}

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
