/*
 * Builds the main window on the folder whose road.bin is to be edited, lets Form_Load decide
 * whether to show it, then runs the message loop; any start-up exception becomes a reported
 * message and status 1.
 */
#include "program.h"
#include "elevation.h"
#include "keyboard.h"
#include "messages.h"
#include "road_error.h"
#include "virtual_store.h"

namespace quillet::win32 {

int runProgram(const std::function<std::filesystem::path()>& folder,
               const Form1::ErrorReporter& report) {
    try {
        Form1 window{RoadLocation(roadFolderFor(folder())), {report, {}, true}};
        // A failed load ends with the form's own exit status rather than 1.
        if (!window.Form_Load())
            return window.exitStatus();
        window.show();
        return runMessageLoop(window.window());
    } catch (const RoadError& error) {
        report(nullptr, form::messageFor(error, form::Moment::StartUp, hostSurroundings()).text());
    } catch (const std::system_error& error) {
        report(nullptr, form::windowFailed(error.code(), hostSurroundings()).text());
    } catch (const std::exception& error) {
        report(nullptr, form::unexpectedFailure(error.what(), form::Moment::StartUp).text());
    }
    return 1;
}

} // namespace quillet::win32
