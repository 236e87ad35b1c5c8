#pragma once

#include "road_image.h"

#include <filesystem>
#include <string>

namespace quillet::testing {

// The ways a road.bin can be readable but not writable, as users meet them.
enum class Refusal {
    Immutable,          // marked unchangeable (Linux: chattr +i; root cannot write it either)
    OtherOwner,         // another user's file that this one may not write
    NoWriteBits,        // no write permission for anyone
    ReadOnlyMedium,     // on a disk mounted read-only
    HeldOpen,           // another program holds it open, sharing it for reading only (Windows)
    HeldOpenForWriting, // another program holds it open for writing, sharing it all (Windows)
};

// Puts `bytes` into road.bin in `folder` and refuses this process writes to it in the way
// named, until lift() or destruction. Where this system or user cannot do that, active() is
// false and whyNot() says why.
class RefusedWrites {
public:
    RefusedWrites(Refusal how, const std::filesystem::path& folder, const Bytes& bytes);
    ~RefusedWrites();
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

    bool active() const { return active_; }
    const std::string& whyNot() const { return whyNot_; }
    // The cause goes away: the file may be written again.
    void lift();

private:
    bool refuse(const Bytes& bytes);

    Refusal how_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    bool active_ = false;
#ifdef _WIN32
    void* held_ = nullptr; // the game's handle
#else
    bool mounted_ = false;
#endif
    std::string whyNot_;
};

} // namespace quillet::testing
