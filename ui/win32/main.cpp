#include "form1.h"
#include "form_description.h"
#include "program_folder.h"
#include "road_error.h"
#include "win32_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::filesystem::path folder;
    try {
        folder = quillet::programFolder();
    } catch (const quillet::RoadError& error) {
        ::MessageBoxW(nullptr, quillet::win32::toUtf16(error.what()).c_str(),
                      quillet::win32::toUtf16(quillet::form::MessageTitle).c_str(),
                      MB_OK | MB_ICONERROR);
        return 1;
    }
    quillet::win32::Form1 window{quillet::RoadLocation(folder)};
    window.setQuitOnDestroy(true);
    if (!window.Form_Load())
        return 1;
    window.Show();
    return quillet::win32::runMessageLoop(window.window());
}
