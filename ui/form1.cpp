#include "form1.h"
#include "road_error.h"
#include "side_conversion.h"
#include "speed_change.h"
#include "startup_reading.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace quillet::ui {

namespace {

// The layout is given in twips; 15 twips make one device-independent pixel.
constexpr int px(int twips) {
    return (twips + 7) / 15;
}
QRect twips(int left, int top, int width, int height) {
    return {px(left), px(top), px(width), px(height)};
}

constexpr int SpeedBoxTypedLength = 3;
const QColor CaptionBlue(0, 0, 192);
const QColor SpeedRed(128, 0, 0);

// The classic font where the system has it, else fonts of about its width. The regular
// text (the unit and the credit line) falls back to narrow faces, since the common
// substitutes are wider than the original and the credit line's box is fixed.
QFont classicFont(bool bold) {
    QFont font;
    font.setFamilies(
        bold ? QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                           QStringLiteral("DejaVu Sans")}
             : QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
                           QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

QFont captionFont() {
    return classicFont(true);
}
QFont defaultFont() {
    return classicFont(false);
}

// Text colour of a control inside a frame: the frame's caption colour is its own.
QPalette plainText(const QPalette& base) {
    QPalette result = base;
    result.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    return result;
}

QGroupBox* makeFrame(const QString& caption, const QRect& rect, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(rect);
    frame->setFont(captionFont());
    QPalette captionPalette = frame->palette();
    captionPalette.setColor(QPalette::WindowText, CaptionBlue);
    frame->setPalette(captionPalette);
    return frame;
}

QRadioButton* makeOption(const QString& caption, const QRect& rect, QGroupBox* frame) {
    auto* option = new QRadioButton(caption, frame);
    option->setGeometry(rect);
    option->setFont(captionFont());
    option->setPalette(plainText(frame->palette()));
    return option;
}

void showError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QStringLiteral("Quillet"), message);
}

} // namespace

Form1::Form1(RoadLocation location, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      location_(std::move(location)), reportError_(showError), beep_(QApplication::beep) {
    setWindowTitle(QStringLiteral("Quillet 0.1 for KESTREL"));
    setWindowIcon(QIcon(QStringLiteral(":/quillet.png")));
    setFont(defaultFont());
    setGeometry(twips(4815, 2715, 4905, 1980));
    setFixedSize(size());
    createControls();
    connectControls();
    progress_ = std::make_unique<WindowProgress>(*ProgressBar1);
}

Form1::~Form1() = default;

void Form1::createControls() {
    Frame2 = makeFrame(QStringLiteral("Speed-traffic"), twips(2520, 120, 2295, 1095), this);

    Text2 = new QLineEdit(Frame2);
    Text2->setGeometry(twips(240, 480, 735, 285));
    Text2->setFont(captionFont());
    Text2->setAlignment(Qt::AlignCenter);
    Text2->setMaxLength(SpeedBoxTypedLength);
    QPalette speedPalette = palette();
    speedPalette.setColor(QPalette::Text, SpeedRed);
    Text2->setPalette(speedPalette);
    Text2->setAccessibleName(QStringLiteral("Speed in km/h"));

    Command1 = new QPushButton(QStringLiteral("Change"), Frame2);
    Command1->setGeometry(twips(1150, 450, 975, 340));
    Command1->setFont(captionFont());
    // A style sheet, because a palette colour is ignored by some platform styles.
    Command1->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(128, 255, 128); color: black;"
                       " border: 1px solid rgb(64, 64, 64); border-radius: 2px; }"
                       "QPushButton:pressed { background-color: rgb(96, 216, 96); }"
                       "QPushButton:focus { border: 2px solid rgb(0, 0, 0); }"));

    Label1 = new QLabel(QStringLiteral("km/h"), Frame2);
    Label1->setGeometry(twips(400, 800, 495, 255));
    Label1->setFont(defaultFont());
    Label1->setPalette(plainText(Frame2->palette()));

    Frame1 = makeFrame(QStringLiteral("Traffic"), twips(120, 120, 2295, 1095), this);

    Option1 = makeOption(QStringLiteral("Left-hand drive"), twips(120, 600, 1695, 255), Frame1);

    Option2 = makeOption(QStringLiteral("Right-hand drive"), twips(120, 240, 1935, 255), Frame1);

    Text1 = new QLineEdit(QStringLiteral("I. Lind, il@example.org, 2006"), this);
    Text1->setGeometry(twips(1560, 1680, 1935, 255));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setFrame(false);
    Text1->setCursorPosition(0);
    QPalette creditPalette = palette();
    creditPalette.setColor(QPalette::Base, creditPalette.color(QPalette::Button));
    Text1->setPalette(creditPalette);
    Text1->setAccessibleName(Text1->text());

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(twips(120, 1320, 4695, 255));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));

    setTabOrder(Option2, Option1);
    setTabOrder(Option1, Command1);
    setTabOrder(Command1, Text2);
}

void Form1::connectControls() {
    // toggled, not clicked: a selection made from code must run the conversion as a click
    // does, and a click on the button already selected changes nothing.
    connect(Option1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            Option1_Click();
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            Option2_Click();
    });
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    // Back to the typing limit once a longer speed from the file has been shortened.
    connect(Text2, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() <= SpeedBoxTypedLength)
            Text2->setMaxLength(SpeedBoxTypedLength);
    });
}

bool Form1::Form_Load() {
    loading_ = true;
    try {
        state_ = ReadStartupState(location_, *this, numbers_);
        loading_ = false;
        // The first tab stop, or the side the file has.
        (Option1->isChecked() ? Option1 : Option2)->setFocus();
        return true;
    } catch (const std::exception& error) {
        loading_ = false;
        ProgressBar1->setValue(0);
        reportError_(this, QString::fromStdString(error.what()) +
                               QStringLiteral("\n\nQuillet cannot go on and will close."));
        return false;
    }
}

void Form1::Option1_Click() {
    runConversion(Option1, [this] { ConvertToLeftHand(location_, *progress_, beep_); });
}

void Form1::Option2_Click() {
    runConversion(Option2, [this] { ConvertToRightHand(location_, *progress_, beep_); });
}

void Form1::runConversion(QRadioButton* chosen, const std::function<void()>& conversion) {
    runOperation([this, chosen, conversion] {
        try {
            conversion();
            convertedSide_ = chosen;
        } catch (...) {
            showConvertedSide();
            throw;
        }
    });
}

void Form1::showConvertedSide() {
    // Quietly: putting the selection back must not start a conversion.
    const QSignalBlocker blockLeft(Option1);
    const QSignalBlocker blockRight(Option2);
    // A group of option buttons cannot be cleared while they are exclusive.
    for (QRadioButton* option : {Option1, Option2})
        option->setAutoExclusive(false);
    Option1->setChecked(convertedSide_ == Option1);
    Option2->setChecked(convertedSide_ == Option2);
    for (QRadioButton* option : {Option1, Option2})
        option->setAutoExclusive(true);
}

void Form1::Command1_Click() {
    runOperation([this] { ChangeSpeed(location_, state_, *this, numbers_, *progress_); });
}

void Form1::runOperation(const std::function<void()>& operation) {
    // Paint and system events get through during a run, and input that reaches a control
    // anyway must not start a second run inside the first: it waits for the first to end.
    if (busy_) {
        pending_ = operation;
        return;
    }
    busy_ = true;
    try {
        operation();
    } catch (const std::exception& error) {
        ProgressBar1->setValue(0);
        if (loading_)
            // Qt signals must not carry exceptions: handed back to the start-up reading.
            loadError_ = std::current_exception();
        else
            reportError_(this, QString::fromStdString(error.what()));
    }
    busy_ = false;
    if (closeRequested_) {
        pending_ = nullptr;
        close();
        return;
    }
    if (const auto next = std::exchange(pending_, nullptr))
        runOperation(next);
}

void Form1::rethrowLoadError() {
    if (std::exception_ptr error = std::exchange(loadError_, nullptr))
        std::rethrow_exception(error);
}

void Form1::SelectRightHand() {
    Option2->setChecked(true);
    rethrowLoadError();
}

void Form1::SelectLeftHand() {
    Option1->setChecked(true);
    rethrowLoadError();
}

void Form1::SetSpeedText(const std::string& text) {
    // The limit is on typing: a faster speed from the file shows in full (1450, not 145).
    const QString speed = QString::fromStdString(text);
    Text2->setMaxLength(std::max<int>(SpeedBoxTypedLength, static_cast<int>(speed.size())));
    Text2->setText(speed);
}

std::string Form1::GetSpeedText() {
    return Text2->text().toStdString();
}

void Form1::closeEvent(QCloseEvent* event) {
    // A close during a run waits for its end, so that no run is cut off half-way.
    if (busy_) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace quillet::ui
