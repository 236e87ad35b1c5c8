#include "program.h"
#include "keyboard.h"
#include "virtual_store.h"

namespace quillet::win32 {

int runProgram(std::function<std::filesystem::path()> folder, const Form1::ErrorReporter& report) {
    try {
        Form1 window{RoadLocation(roadFolderFor(folder())), {report, {}, true}};
        if (!window.Form_Load())
            return window.exitStatus();
        window.show();
        return runMessageLoop(window.window());
    } catch (const std::exception& error) {
        report(nullptr, error.what());
        return 1;
    }
}

} // namespace quillet::win32
