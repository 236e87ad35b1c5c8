// Quillet's own words in English.

#include "catalogue.h"

namespace quillet::form {

// extern is needed because a const object at namespace scope otherwise has internal linkage, and
// other files could not link to English. The designated initializers must name Catalogue's members
// in their declared order, or the code does not compile. Each text is a template whose braced
// names, such as {file}, {cause}, {at}, {count} and {expected}, stand for values put in later; one
// template may use a name twice, as StartAsOwner does with {owner}. Most failure texts are
// followed by one saying what to do, such as ReadFailed by CheckTheDisk.
extern const Catalogue English{
    .NotFoundAtStart = "Quillet cannot find {file}.",
    .NotFoundAnyMore = "Quillet cannot find {file} any more: it has gone from its folder since "
                       "Quillet read it (deleted, moved or renamed).",
    .PutItBack = "Put road.bin back in {folder}, then try again.",
    .ToTheGamesFolder =
        "Put Quillet in the folder that holds the game's road.bin, and start it there.",
    .IsAFolder = "{file} is a folder, not a road file.",
    .NotARegularFile = "{file} is not a regular file, so it cannot be a road file.",
    .CannotOpen = "Quillet cannot open {file}: {cause}.",
    .CheckYouMayRead = "Check that you may read it, then start Quillet again.",
    .ReadFailed = "Quillet could not read {file} at byte {at}: {cause}.",
    .CheckTheDisk = "Check the disk, then start Quillet again.",
    .WriteFailed = "Quillet could not write to {file} at byte {at}: {cause}.",
    .CloseFailed = "Quillet could not close {file}: {cause}.",
    .SizeFailed = "Quillet could not tell how long {file} is: {cause}.",
    .FlushFailed = "Quillet changed {file}, but the system could not put the change on the disk: "
                   "{cause}. The change may be lost if the computer stops or the disk is "
                   "removed.",
    .FlushRemedySpeed =
        "Check the disk, or connect it again, then click Change again to write the change once "
        "more.",
    .FlushRemedySide = "Check the disk, or connect it again, then choose the side again to write "
                       "the change once more.",
    .CheckFailed = "Quillet could not check that {file} is still the file it read: {cause}.",
    .Shortened = "{file} was made shorter by another program during the run, so Quillet stopped "
                 "there.",
    .Replaced = "{file} was replaced, moved or deleted by another program during the run, so "
                "Quillet stopped there.",
    .StartAgainToRead = "Start Quillet again to read the file as it is now.",
    .ReadAgainChange = "Quillet has read it again: click Change to write the speed into the file "
                       "as it is now.",
    .ReadAgainSide = "Quillet has read it again: choose the side again to convert the file as it "
                     "is now.",
    .AgainChange = "Click Change again once the cause is fixed to finish.",
    .AgainSide = "Choose the side again once the cause is fixed to finish.",
    .PrimaryCountChanged = "{file} changed since Quillet read it: it now holds {count} primary "
                           "records, not {expected}.",
    .SecondaryCountChanged = "{file} changed since Quillet read it: it now holds {count} "
                             "secondary records, not {expected}.",
    .NegativeCount = "{file} says it holds {count} primary records, which cannot be. The file is "
                     "damaged or not a road file.",
    .TooManyPrimary = "{file} says it holds {count} primary records, more than a road file can "
                      "address. The file is damaged or not a road file.",
    .TooManySecondary = "{file} says it holds {count} secondary records, more than a road file "
                        "can address. The file is damaged or not a road file.",
    .TooManyInAll = "{file} says it holds {count} primary and secondary records, more than a "
                    "road file can address. The file is damaged or not a road file.",
    .FileTooShort = "{file} is {length} bytes long, but the records it says it holds need "
                    "{expected} bytes: it is cut short, damaged, or was changed since Quillet "
                    "started.",
    .PutBackACopy =
        "Put back a good copy of road.bin (your own, or the game's), then start Quillet again.",
    .EmptySpeedBox = "The speed box is empty.",
    .NotASpeed = "\"{text}\" is not a speed.",
    .TypeANumber = "Type the speed in km/h as a number, for example 90, then click Change.",
    .SpeedTooLarge = "A speed of {text} km/h is too large to store in road.bin.",
    .TypeASmallerSpeed = "Type a smaller speed, then click Change.",
    .DeniedByWindows =
        "Quillet can read {file} but may not change it: Windows does not give this user the right "
        "to.",
    .DeniedUnderWine =
        "Under Wine, Linux decides who may change a file: allow your Linux user to write to "
        "road.bin (its permissions, or a mark such as chattr +i), then try again.",
    .DeniedAsAdministrator =
        "Quillet already runs as administrator, so check road.bin's own permissions (right-click "
        "it, Properties, Security) and that \"Read-only\" is cleared there, and close any program "
        "that holds it, such as the game or an antivirus scan, then try again.",
    .DeniedUnderProgramFiles =
        "A game installed under Program Files can be changed only with administrator rights: start "
        "Quillet as administrator, or copy the game to a folder of your own, such as C:\\Games.",
    .InUseOnWindows = "Quillet can read {file} but may not change it: another program has it "
                      "open, for example the game.",
    .CloseTheGame = "Close the game, then try again.",
    .ReadOnlyOnWindows = "Quillet can read {file} but may not change it: it is marked read-only.",
    .ClearReadOnlyOnWindows =
        "Right-click road.bin, choose Properties and clear \"Read-only\", then try again.",
    .ReadOnlyDisc = "Quillet can read {file} but may not change it: it lies on a disk that cannot "
                    "be written, such as a CD or DVD or a write-protected drive.",
    .CopyToAHardDisk = "Copy the game's folder to a hard disk, then try again.",
    .DeniedByOwner = "Quillet can read {file} but may not change it: it belongs to {owner}, and "
                     "its permissions do not let {user} change it.",
    .StartAsOwner =
        "Start Quillet as {owner}, or have {owner} allow you to write to it, then try again.",
    .InUse = "Quillet can read {file} but may not change it: another program is using it, for "
             "example the game.",
    .CloseIt = "Close it, then try again.",
    .ReadOnly = "Quillet can read {file} but may not change it: it is marked read-only (no one may "
                "write to it).",
    .AllowWriting = "Allow its owner to write to it with \"chmod u+w {file}\", then try again.",
    .Immutable =
        "Quillet can read {file} but may not change it: it is marked unchangeable (immutable).",
    .ClearImmutable = "Clear the mark with \"sudo chattr -i {file}\", then try again.",
    .ReadOnlyMount =
        "Quillet can read {file} but may not change it: it lies on a disk that is mounted "
        "read-only.",
    .CopyOrRemount = "Copy the game's folder to a disk that can be written, or mount this one for "
                     "writing, then try again.",
    .NoProgramFolder = "Quillet cannot tell which folder it is in: {cause}.",
    .StartFromTheGamesFolder = "Start Quillet again from the game's folder.",
    .SpeedHowFar = "The new speed was written to {done} of {total} primary records and "
                   "{secondaryDone} of {secondaryTotal} secondary records.",
    .AllLeftHand = "All {total} records were converted to left-hand drive.",
    .AllRightHand = "All {total} records were converted to right-hand drive.",
    .PartLeftHand = "The first {done} of {total} records were converted to left-hand drive; the "
                    "rest were not, or only in part.",
    .PartRightHand = "The first {done} of {total} records were converted to right-hand drive; "
                     "the rest were not, or only in part.",
    .NothingChanged = "Nothing was changed.",
    .WillClose = "Quillet cannot go on and will close.",
    .CouldNotGoOn = "Quillet could not go on: {what}.",
    .CloseSomePrograms = "Close some programs, then try again.",
    .NoWindow = "Quillet cannot open its window.",
    .NoWindowBecause = "Quillet cannot open its window: {cause}.",
    .RestartWindows = "Close some programs, or restart Windows, and start Quillet again.",
    .RestartAsAdministrator = "Start Quillet again as administrator?",
};

} // namespace quillet::form
