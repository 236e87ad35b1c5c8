#pragma once

// Every sentence Quillet writes itself, once per language, with places for the facts:
// {file}, {folder}, {cause}, {at}, {count}, {expected}, {length}, {text}, {owner}, {user},
// {done}, {total}, {secondaryDone}, {secondaryTotal}, {what}. Captions of the window's
// controls stay as they stand in every language.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::form {

// Every sentence, by what it says. Catalogues give them in this order.
struct Catalogue {
    // What happened to the file or to the speed typed, and what to do.
    std::string_view NotFoundAtStart, NotFoundAnyMore, PutItBack, ToTheGamesFolder, IsAFolder,
        NotARegularFile, CannotOpen, CheckYouMayRead, ReadFailed, CheckTheDisk, WriteFailed,
        CloseFailed, SizeFailed, FlushFailed, FlushRemedySpeed, FlushRemedySide, CheckFailed,
        Shortened, Replaced, StartAgainToRead, ReadAgainChange, ReadAgainSide, AgainChange,
        AgainSide, PrimaryCountChanged, SecondaryCountChanged, NegativeCount, TooManyPrimary,
        TooManySecondary, TooManyInAll, FileTooShort, PutBackACopy, EmptySpeedBox, NotASpeed,
        TypeANumber, SpeedTooLarge, TypeASmallerSpeed;
    // The file may be read but not changed, on Windows.
    std::string_view DeniedByWindows, DeniedUnderWine, DeniedAsAdministrator,
        DeniedUnderProgramFiles, InUseOnWindows, CloseTheGame, ReadOnlyOnWindows,
        ClearReadOnlyOnWindows, ReadOnlyDisc, CopyToAHardDisk;
    // The same, elsewhere.
    std::string_view DeniedByOwner, StartAsOwner, InUse, CloseIt, ReadOnly, AllowWriting, Immutable,
        ClearImmutable, ReadOnlyMount, CopyOrRemount, NoProgramFolder, StartFromTheGamesFolder;
    // How far a run got.
    std::string_view SpeedHowFar, AllLeftHand, AllRightHand, PartLeftHand, PartRightHand,
        NothingChanged;
    // Beyond the file.
    std::string_view WillClose, CouldNotGoOn, CloseSomePrograms, NoWindow, NoWindowBecause,
        RestartWindows, RestartAsAdministrator;
};

// One sentence of every catalogue.
using Words = std::string_view Catalogue::*;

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
