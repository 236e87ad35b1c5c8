#pragma once

// Every sentence Quillet writes itself, once per language, with places for the facts:
// {file}, {folder}, {cause}, {at}, {count}, {expected}, {length}, {text}, {owner}, {user},
// {done}, {total}, {secondaryDone}, {secondaryTotal}, {what}. Captions of the window's
// controls stay as they stand in every language.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::form {

enum class Words {
    NotFoundAtStart,
    NotFoundAnyMore,
    PutItBack,
    ToTheGamesFolder,
    IsAFolder,
    NotARegularFile,
    CannotOpen,
    CheckYouMayRead,
    ReadFailed,
    CheckTheDisk,
    WriteFailed,
    CloseFailed,
    SizeFailed,
    FlushFailed,
    FlushRemedySpeed,
    FlushRemedySide,
    CheckFailed,
    Shortened,
    Replaced,
    StartAgainToRead,
    ReadAgainChange,
    ReadAgainSide,
    AgainChange,
    AgainSide,
    PrimaryCountChanged,
    SecondaryCountChanged,
    NegativeCount,
    TooManyPrimary,
    TooManySecondary,
    TooManyInAll,
    FileTooShort,
    PutBackACopy,
    EmptySpeedBox,
    NotASpeed,
    TypeANumber,
    SpeedTooLarge,
    TypeASmallerSpeed,
    // The file may be read but not changed, on Windows.
    DeniedByWindows,
    DeniedUnderWine,
    DeniedAsAdministrator,
    DeniedUnderProgramFiles,
    InUseOnWindows,
    CloseTheGame,
    ReadOnlyOnWindows,
    ClearReadOnlyOnWindows,
    ReadOnlyDisc,
    CopyToAHardDisk,
    // The same, elsewhere.
    DeniedByOwner,
    StartAsOwner,
    InUse,
    CloseIt,
    ReadOnly,
    AllowWriting,
    Immutable,
    ClearImmutable,
    ReadOnlyMount,
    CopyOrRemount,
    NoProgramFolder,
    StartFromTheGamesFolder,
    // How far a run got.
    SpeedHowFar,
    AllLeftHand,
    AllRightHand,
    PartLeftHand,
    PartRightHand,
    NothingChanged,
    // Beyond the file.
    WillClose,
    CouldNotGoOn,
    CloseSomePrograms,
    NoWindow,
    NoWindowBecause,
    RestartWindows,
    RestartAsAdministrator,
    Count
};

using Catalogue = std::array<std::string_view, static_cast<std::size_t>(Words::Count)>;

// A catalogue from its entries, each sentence in its place; a sentence missing, or given
// twice, stops the build.
consteval Catalogue catalogueOf(std::initializer_list<std::pair<Words, std::string_view>> entries) {
    Catalogue words{};
    for (const auto& [which, text] : entries) {
        if (!words[static_cast<std::size_t>(which)].empty())
            throw "a sentence given twice";
        words[static_cast<std::size_t>(which)] = text;
    }
    for (const std::string_view text : words)
        if (text.empty())
            throw "a sentence missing";
    return words;
}

struct Language {
    std::string_view code; // as BCP 47 begins it: "en", "ru"
    const Catalogue& words;
};

// The languages Quillet has words for; English first, for every other.
std::span<const Language> languages();

// The words for the first of the player's languages, most preferred first ("ru-RU", "en-US",
// "ru"), that Quillet has; English if none.
const Catalogue& wordsFor(const std::vector<std::string>& preferred);

// The facts a sentence names, by name.
using Facts = std::vector<std::pair<std::string_view, std::string>>;

// `pattern` with each {name} given replaced by its value.
std::string fill(std::string_view pattern, const Facts& facts);

} // namespace quillet::form
