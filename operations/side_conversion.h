#pragma once

#include "editor_interfaces.h"
#include "road_file.h"

#include <functional>

namespace quillet {

// Flip every positive side field of every primary record to negative (left-hand drive) or
// every negative one to positive (right-hand drive), reporting progress, then beep.
// Zero and NaN values carry no side and are never written; nor is a field that does not
// lie wholly inside the file.
void ConvertToLeftHand(const RoadLocation& location, ProgressSink& progress,
                       const std::function<void()>& beep);
void ConvertToRightHand(const RoadLocation& location, ProgressSink& progress,
                        const std::function<void()>& beep);

} // namespace quillet
