/*
 * Starts the Qt program: finds the program folder, builds the window on the road file there, loads
 * it, and runs the event loop. A folder failure is shown as a start-up message before any window
 * exists and ends with 1. A failed load ends with the status the editor chose.
 */
#include "classic_style.h"
#include "form1.h"
#include "form_description.h"
#include "messages.h"
#include "program_folder.h"
#include "road_error.h"

#include <QApplication>
#include <QMessageBox>

int main(int, char** argv) {
    // Quillet takes no arguments: Qt is shown only the program's name.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    quillet::ui::applyClassicStyle();
    std::filesystem::path folder;
    try {
        folder = quillet::programFolder();
    } catch (const quillet::RoadError& error) {
        const quillet::form::Message message = quillet::form::messageFor(
            error, quillet::form::Moment::StartUp, quillet::ui::hostSurroundings());
        QMessageBox::critical(nullptr, QString::fromUtf8(quillet::form::MessageTitle.data()),
                              QString::fromStdString(message.text()));
        return 1;
    }
    quillet::ui::Form1 window{quillet::RoadLocation(folder)};
    if (!window.Form_Load())
        return window.exitStatus();
    window.show();
    return application.exec();
}
