#pragma once

// Stand-ins for the window in core tests: they record what the operations asked for.

#include "editor_interfaces.h"
#include "road_file.h"
#include "same_bytes.h"
#include "side_conversion.h"
#include "system_call_faults.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quillet::testing {

struct ProgressCall {
    enum Kind { Max, Value } kind;
    float value;
    bool operator==(const ProgressCall&) const = default;
};

class RecordingProgress final : public ProgressSink {
public:
    void SetMax(float maximum) override { calls.push_back({ProgressCall::Max, maximum}); }
    void SetValue(float value) override { calls.push_back({ProgressCall::Value, value}); }
    std::vector<float> values() const {
        std::vector<float> result;
        for (const auto& call : calls)
            if (call.kind == ProgressCall::Value)
                result.push_back(call.value);
        return result;
    }
    std::vector<ProgressCall> calls;
};

// Selecting a button runs its conversion at once, as the window does.
class FakeView final : public EditorView {
public:
    explicit FakeView(RoadLocation where) : location(std::move(where)) {}
    void SelectRightHand() override {
        selected.push_back("right");
        ConvertToRightHand(location, progress, [this] { ++beeps; });
    }
    void SelectLeftHand() override {
        selected.push_back("left");
        ConvertToLeftHand(location, progress, [this] { ++beeps; });
    }
    void SetSpeedText(const std::string& text) override { speedText = text; }
    std::string GetSpeedText() override { return speedText; }

    RoadLocation location;
    RecordingProgress progress;
    std::vector<std::string> selected;
    std::string speedText;
    int beeps = 0;
};

// Logs the writes, flushes and closes a handle makes into `events`.
inline Decide logCalls(std::vector<std::string>& events) {
    return [&events](Call call, std::int64_t, std::size_t) -> std::optional<Answer> {
        if (call == Call::Write || call == Call::Flush || call == Call::Close)
            events.push_back(call == Call::Write   ? "write"
                             : call == Call::Flush ? "flush"
                                                   : "close");
        return std::nullopt;
    };
}

// `events` with each run of one event as one.
inline std::vector<std::string> merged(std::vector<std::string> events) {
    events.erase(std::unique(events.begin(), events.end()), events.end());
    return events;
}

} // namespace quillet::testing
