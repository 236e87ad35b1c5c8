#pragma once

#include "editor_interfaces.h"
#include "form_description.h"
#include "locale_number_text.h"
#include "road_file.h"
#include "window_progress.h"

#include <QWidget>

#include <exception>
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
class Form1 final : public QWidget, public EditorView {
    Q_OBJECT

public:
    // How the window tells the user about a failed operation; replaceable for tests.
    using ErrorReporter = std::function<void(QWidget* parent, const QString& message)>;

    explicit Form1(RoadLocation location, QWidget* parent = nullptr);
    ~Form1() override;

    // Reads the file into the window before it is first shown. On failure the user has been
    // told why and there is nothing to edit: returns false.
    bool Form_Load();

    void setErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // EditorView
    void SelectRightHand() override;
    void SelectLeftHand() override;
    void SetSpeedText(const std::string& text) override;
    std::string GetSpeedText() override;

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
    void Command1_Click();
    void Option1_Click();
    void Option2_Click();
    // Runs one operation to its end and reports its failure, once, here at the edge.
    void runOperation(const std::function<void()>& operation);
    // A conversion that fails puts the selection back as it was, so that choosing the same
    // side again runs it again.
    void runConversion(QRadioButton* chosen, const std::function<void()>& conversion);
    void showConvertedSide();
    void rethrowLoadError();

    RoadLocation location_;
    EditorState state_;
    LocaleNumberText numbers_;
    std::unique_ptr<WindowProgress> progress_;
    ErrorReporter reportError_;
    std::function<void()> beep_;
    QRadioButton* convertedSide_ = nullptr;
    bool loading_ = false;
    bool busy_ = false;
    bool closeRequested_ = false;
    std::exception_ptr loadError_;
    std::function<void()> pending_;
};

} // namespace quillet::ui
