#pragma once

#include "editor.h"
#include "form_description.h"
#include "locale_number_text.h"
#include "road_file.h"
#include "window_progress.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace quillet::ui {

// What the window calls out to; empty for the system's own (a message box, the beep), replaced
// in tests.
struct FormServices {
    // How the window tells the user about a failed operation.
    using ErrorReporter = std::function<void(QWidget* parent, const QString& message)>;
    ErrorReporter reportError;
    std::function<void()> beep;
};

// Where Quillet runs: the player's languages, for the messages.
form::Surroundings hostSurroundings();

// The program's one window: the side of the road, the traffic speed, and a progress bar.
// Every change goes straight into road.bin; there is nothing to save.
class Form1 final : public QWidget, public EditorWindow {
    Q_OBJECT

public:
    using ErrorReporter = FormServices::ErrorReporter;
    using Services = FormServices;

    explicit Form1(RoadLocation location, Services services = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // Reads the file into the window before it is first shown. False when the window is not
    // to be shown: the user has been told why, and exitStatus() says how the program ends.
    bool Form_Load() { return editor_.load(); }
    int exitStatus() const { return editor_.exitStatus(); }

    // A control by its name in the description, or the window itself for Form1.
    template <typename Widget = QWidget> Widget* control(form::Id id) const {
        return static_cast<Widget*>(controlWidget(id));
    }

    // EditorWindow
    void showSide(std::optional<DriveSide> side) override;
    void setSpeedText(const std::string& text) override;
    std::string speedText() override;
    void showMessage(const form::Message& message) override;
    bool askYesNo(const std::string& question) override;
    void beep() override { beep_(); }
    ProgressSink& progress() override { return *progress_; }
    void resetProgress() override;
    void close() override { QWidget::close(); }
    form::Surroundings surroundings() const override { return hostSurroundings(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    static QWidget* createControl(const form::Control& entry, QWidget* parent);
    QWidget* controlWidget(form::Id id) const;
    void connectControls();
    // The named handlers: each hands over to the editor.
    void Option1_Click() { editor_.chooseSide(DriveSide::Left); }
    void Option2_Click() { editor_.chooseSide(DriveSide::Right); }
    void Command1_Click() { editor_.changeSpeed(); }

    LocaleNumberText numbers_;
    Editor editor_;
    std::array<QWidget*, form::Controls.size()> controls_{};
    std::unique_ptr<WindowProgress> progress_;
    ErrorReporter reportError_;
    std::function<void()> beep_;
    QString speedBeforeEdit_;
};

} // namespace quillet::ui
