#pragma once

#include "editor.h"
#include "form_description.h"
#include "locale_number_text.h"
#include "road_file.h"
#include "window_progress.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace quillet::ui {

// The program's one window: the side of the road, the traffic speed, and a progress bar.
// Every change goes straight into road.bin; there is nothing to save.
class Form1 final : public QWidget, public EditorWindow {
    Q_OBJECT

public:
    // How the window tells the user about a failed operation; replaceable for tests.
    using ErrorReporter = std::function<void(QWidget* parent, const QString& message)>;

    explicit Form1(RoadLocation location, QWidget* parent = nullptr);
    ~Form1() override;

    // Reads the file into the window before it is first shown. False when the window is not
    // to be shown: the user has been told why, and exitStatus() says how the program ends.
    bool Form_Load();
    int exitStatus() const { return editor_.exitStatus(); }

    void setErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // EditorWindow
    void showSide(std::optional<DriveSide> side) override;
    void setSpeedText(const std::string& text) override;
    std::string speedText() override;
    void showMessage(const std::string& message) override;
    bool askYesNo(const std::string& question) override;
    void beep() override { beep_(); }
    ProgressSink& progress() override { return *progress_; }
    void resetProgress() override;
    void close() override { QWidget::close(); }

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLabel* Label1;
    QPushButton* Command1;
    QProgressBar* ProgressBar1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    QWidget* createControl(const form::Control& entry, QWidget* parent);
    QWidget* controlWidget(form::Id id) const;
    void connectControls();
    // The named handlers: each hands over to the editor.
    void Option1_Click() { editor_.chooseSide(DriveSide::Left); }
    void Option2_Click() { editor_.chooseSide(DriveSide::Right); }
    void Command1_Click() { editor_.changeSpeed(); }

    LocaleNumberText numbers_;
    Editor editor_;
    std::unique_ptr<WindowProgress> progress_;
    ErrorReporter reportError_;
    std::function<void()> beep_;
    QString speedBeforeEdit_;
};

} // namespace quillet::ui
