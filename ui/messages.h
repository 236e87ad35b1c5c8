#pragma once

// Every message a player reads about what went wrong, from the facts the core reports, in the
// player's language (catalogue.h holds the words).

#include "road_error.h"
#include "speed_units.h"

#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quillet::form {

// What the window knows of where Quillet runs, which a message's words and advice depend on.
struct Surroundings {
    bool underWine = false;
    bool elevated = false;
    // The system's own words for one of its errors, in the player's language, where the window's
    // system has them; else the C++ library's.
    std::function<std::string(std::error_code)> systemWords = {};
    // The player's languages, most preferred first, as the system names them ("ru-RU").
    std::vector<std::string> languages = {};
};

// When the error came: at start-up, before the window shows (the program then ends unless the
// file may only not be changed), or from a click.
enum class Moment { StartUp, Click };

// A message in its parts: what happened, naming the file; for a run that stopped part-way, how
// far it got; and what to do.
struct Message {
    std::optional<ErrorKind> kind = {};
    std::optional<SpeedTextError::Reason> speedText = {};
    std::string happened = {};
    std::string howFar = {};
    std::string remedy = {};
    // Where the program ends once the player has read it, the sentence that says so.
    std::string closing = {};
    std::string text() const;
};

Message messageFor(const RoadError& error, Moment moment, const Surroundings& surroundings = {});
Message messageFor(const SpeedTextError& error, const Surroundings& surroundings = {});
// Anything else that stopped an operation, in the system's words.
Message unexpectedFailure(const char* what, Moment moment, const Surroundings& surroundings = {});
// The window could not be made.
Message windowFailed(std::error_code cause, const Surroundings& surroundings = {});
// The message, and the question whether to start Quillet again as administrator.
std::string restartQuestion(const Message& message, const Surroundings& surroundings);

} // namespace quillet::form
