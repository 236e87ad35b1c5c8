#pragma once

// Every word a player reads about what went wrong, written here and nowhere else.

#include "road_error.h"

#include <optional>
#include <string>
#include <system_error>

namespace quillet::form {

// What the window knows of where Quillet runs, which the advice of a message depends on.
struct Surroundings {
    bool underWine = false;
    bool elevated = false;
};

// When the error came: at start-up, before the window shows (the program then ends unless the
// file may only not be changed), or from a click.
enum class Moment { StartUp, Click };

// A message in its parts: what happened, naming the file; for a run that stopped part-way, how
// far it got; and what to do.
struct Message {
    std::optional<ErrorKind> kind = {};
    std::string happened = {};
    std::string howFar = {};
    std::string remedy = {};
    // Where the program ends once the player has read it.
    bool closes = false;
    std::string text() const;
};

Message messageFor(const RoadError& error, Moment moment, const Surroundings& surroundings = {});
// Anything else that stopped an operation, in the system's words.
Message unexpectedFailure(const char* what, Moment moment);
// The window could not be made.
Message windowFailed(std::error_code cause);
// The message, and the question whether to start Quillet again as administrator.
std::string restartQuestion(const Message& message);

} // namespace quillet::form
