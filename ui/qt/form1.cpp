/*
 * Builds the Qt window from the form description's table of controls and hands clicks to the
 * Editor, which drives the file work back through the EditorWindow calls here. The constructor
 * sets title, font and a fixed size, creates the controls in table order, wires their signals, and
 * only then wraps the progress bar. controls_ shares its index with form::Controls, so a lookup by
 * id walks that table. The speed box keeps speedBeforeEdit_, so an edit can tell the shortening of
 * a long speed from typing past the limit.
 */
#include "form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace quillet::ui {

namespace {

constexpr int SpeedBoxTypedLength = form::SpeedBoxTypedLength;

QRect pixels(const form::Rect& rect) {
    return {form::toPixels(rect.left), form::toPixels(rect.top), form::toPixels(rect.width),
            form::toPixels(rect.height)};
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor colour(const form::Rgb& rgb) {
    return {rgb.red, rgb.green, rgb.blue};
}

// The classic font where the system has it, else the first substitute it has.
QFont qtFont(const form::Font& description) {
    QFont font;
    QStringList families;
    for (const std::string_view face : description.faces)
        families << text(face);
    font.setFamilies(families);
    font.setPointSizeF(description.points);
    font.setBold(description.bold);
    return font;
}

// Text colour of a control inside a frame: the frame's caption colour is its own.
QPalette plainText(const QPalette& base) {
    QPalette result = base;
    // The application palette's text colour, not one a style gives the frame the control sits in.
    result.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    return result;
}

void showError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, text(form::MessageTitle), message);
}

} // namespace

// Empty services fall back to a critical message box and the system beep. numbers_ is declared
// before editor_, so it is built before editor_ is given it.
Form1::Form1(RoadLocation location, Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      editor_(std::move(location), *this, numbers_),
      reportError_(services.reportError ? std::move(services.reportError) : showError),
      beep_(services.beep ? std::move(services.beep) : QApplication::beep) {
    setWindowTitle(text(form::Title));
    setWindowIcon(QIcon(QStringLiteral(":/quillet.png")));
    setFont(qtFont(form::DefaultFont));
    setGeometry(pixels(form::ClientArea));
    // Fixed at the size just set, as the controls are placed in absolute pixels.
    setFixedSize(size());
    createControls();
    connectControls();
    // Comes after createControls, since the bar is found through controls_, which holds nulls
    // until then.
    progress_ = std::make_unique<WindowProgress>(*control<QProgressBar>(form::Id::ProgressBar1));
}

Form1::~Form1() = default;

QWidget* Form1::controlWidget(form::Id id) const {
    // The window is in no entry of the table, so it is answered first; each control's widget sits
    // at its entry's index.
    if (id == form::Id::Form1)
        return const_cast<Form1*>(this);
    for (std::size_t index = 0; index < form::Controls.size(); ++index)
        if (form::Controls[index].id == id)
            return controls_[index];
    return nullptr;
}

QWidget* Form1::createControl(const form::Control& entry, QWidget* parent) {
    const QString caption = text(entry.caption);
    switch (entry.kind) {
    case form::Kind::Frame: return new QGroupBox(caption, parent);
    case form::Kind::OptionButton: return new QRadioButton(caption, parent);
    case form::Kind::TextBox: return new QLineEdit(caption, parent);
    case form::Kind::Label: return new QLabel(caption, parent);
    case form::Kind::PushButton: return new QPushButton(caption, parent);
    case form::Kind::ProgressBar: return new QProgressBar(parent);
    }
    return nullptr;
}

void Form1::createControls() {
    for (std::size_t index = 0; index < form::Controls.size(); ++index) {
        const form::Control& entry = form::Controls[index];
        // A container must come before its controls in the table: controlWidget reads controls_
        // while it fills, and a later container would still be null, leaving the control without a
        // parent.
        QWidget* widget = controls_[index] = createControl(entry, controlWidget(entry.container));
        widget->setObjectName(text(entry.name));
        widget->setGeometry(pixels(entry.rect));
        widget->setFont(qtFont(form::fontFor(entry.font)));
        if (!entry.tabStop)
            widget->setFocusPolicy(Qt::NoFocus);
        QPalette palette = widget->palette();
        // Captions of frames, option buttons and labels take the application text colour first, so
        // any colour of their own set below wins.
        if (entry.kind == form::Kind::Frame || entry.kind == form::Kind::OptionButton ||
            entry.kind == form::Kind::Label)
            palette = plainText(palette);
        // For a text box the colour is its typed text; for the other kinds it is the caption.
        if (entry.textColour)
            palette.setColor(entry.kind == form::Kind::TextBox ? QPalette::Text
                                                               : QPalette::WindowText,
                             colour(*entry.textColour));
        // The edit background takes the button face colour of the same palette.
        if (entry.buttonFaceBackground)
            palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        widget->setPalette(palette);
    }

    auto* const Text1 = control<QLineEdit>(form::Id::Text1);
    auto* const Text2 = control<QLineEdit>(form::Id::Text2);
    auto* const Command1 = control<QPushButton>(form::Id::Command1);
    auto* const ProgressBar1 = control<QProgressBar>(form::Id::ProgressBar1);
    Text2->setAlignment(Qt::AlignCenter);
    Text2->setMaxLength(SpeedBoxTypedLength);
    Text2->setAccessibleName(text(form::SpeedBoxAccessibleName));
    static_cast<QLabel*>(controlWidget(form::SpeedBoxLabel.label))
        ->setBuddy(controlWidget(form::SpeedBoxLabel.named));

    // A style sheet, because a palette colour is ignored by some platform styles.
    const QColor green = colour(*form::control(form::Id::Command1).faceColour);
    const QColor pressed = colour(form::ChangeGreenPressed);
    Command1->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: black;"
                       " border: 1px solid rgb(64, 64, 64); border-radius: 2px; }"
                       "QPushButton:pressed { background-color: %2; }"
                       "QPushButton:focus { border: 2px solid rgb(0, 0, 0); }")
            .arg(green.name(), pressed.name()));

    Text1->setReadOnly(true);
    Text1->setFrame(false);
    // Shows the start of a text longer than the box, not its end.
    Text1->setCursorPosition(0);
    Text1->setAccessibleName(Text1->text());

    ProgressBar1->setRange(0, form::ProgressInitialMaximum);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(text(form::ProgressAccessibleName));

    const auto order = form::tabOrder();
    // Pairs each id with the one before it: ids A, B, C give A then B, and B then C.
    for (std::size_t index = 1; index < order.size; ++index)
        setTabOrder(controlWidget(order.ids[index - 1]), controlWidget(order.ids[index]));
}

void Form1::connectControls() {
    auto* const Option1 = control<QRadioButton>(form::Id::Option1);
    auto* const Option2 = control<QRadioButton>(form::Id::Option2);
    auto* const Text2 = control<QLineEdit>(form::Id::Text2);
    // clicked, not toggled: a click on the side already selected converts too, so that it
    // sets right a file left mixed. Selections made from code go to the editor directly.
    connect(Option1, &QRadioButton::clicked, this, &Form1::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &Form1::Option2_Click);
    connect(control<QPushButton>(form::Id::Command1), &QPushButton::clicked, this,
            &Form1::Command1_Click);
    // Back to the typing limit once a longer speed from the file has been shortened.
    connect(Text2, &QLineEdit::textChanged, this, [Text2](const QString& text) {
        if (text.size() <= SpeedBoxTypedLength)
            Text2->setMaxLength(SpeedBoxTypedLength);
    });
    // Typing never takes the speed past the limit, even in one go over a longer speed from
    // the file (a paste, an input method): that speed may only be shortened.
    connect(Text2, &QLineEdit::textEdited, this, [this, Text2](const QString& edited) {
        // An edit past the limit that did not shorten the text is cut back to the limit;
        // shortening a longer speed from the file keeps all of it.
        if (edited.size() > SpeedBoxTypedLength && edited.size() >= speedBeforeEdit_.size())
            Text2->setText(edited.left(SpeedBoxTypedLength));
        // Taken after any cut, so the next edit is measured against what the box holds.
        speedBeforeEdit_ = Text2->text();
    });
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // As the window shows: the side the file has, or else the first tab stop.
    const auto side = editor_.shownSide();
    const auto first = form::tabOrder().ids[0];
    // An empty side, from a file with none, sends focus to the first tab stop.
    controlWidget(side ? (side == DriveSide::Left ? form::Id::Option1 : form::Id::Option2) : first)
        ->setFocus();
}

void Form1::showSide(std::optional<DriveSide> side) {
    auto* const Option1 = control<QRadioButton>(form::Id::Option1);
    auto* const Option2 = control<QRadioButton>(form::Id::Option2);
    // Quietly: showing a selection must not start a conversion.
    const QSignalBlocker blockLeft(Option1);
    // Both blockers last to the end of the function, past the restoring of exclusivity below.
    const QSignalBlocker blockRight(Option2);
    // A group of option buttons cannot be cleared while they are exclusive.
    for (QRadioButton* option : {Option1, Option2})
        option->setAutoExclusive(false);
    // An empty side equals neither value, so both options end unchecked.
    Option1->setChecked(side == DriveSide::Left);
    Option2->setChecked(side == DriveSide::Right);
    // Exclusive again, so a click still leaves one side chosen.
    for (QRadioButton* option : {Option1, Option2})
        option->setAutoExclusive(true);
}

void Form1::setSpeedText(const std::string& text) {
    // The limit is on typing: a faster speed from the file shows in full (1450, not 145).
    const QString speed = QString::fromStdString(text);
    auto* const Text2 = control<QLineEdit>(form::Id::Text2);
    // Example: a five-character speed with a shorter typing limit raises the limit to five, so
    // nothing is cut.
    Text2->setMaxLength(std::max<int>(SpeedBoxTypedLength, static_cast<int>(speed.size())));
    Text2->setText(speed);
    // The starting point the next edit is measured against.
    speedBeforeEdit_ = speed;
}

std::string Form1::speedText() {
    return control<QLineEdit>(form::Id::Text2)->text().toStdString();
}

void Form1::showMessage(const form::Message& message) {
    // Goes through reportError_, so a reporter replaced in tests gets the text instead of a
    // message box.
    reportError_(this, QString::fromStdString(message.text()));
}

bool Form1::askYesNo(const std::string& question) {
    // Any answer but Yes, closing the box included, gives false.
    return QMessageBox::question(this, text(form::MessageTitle),
                                 QString::fromStdString(question)) == QMessageBox::Yes;
}

form::Surroundings hostSurroundings() {
    // Only the languages are filled; the other fields keep their defaults.
    form::Surroundings surroundings;
    for (const QString& language : QLocale::system().uiLanguages())
        surroundings.languages.push_back(language.toStdString());
    return surroundings;
}

void Form1::resetProgress() {
    // Only the position returns to 0; the range stays as last set.
    control<QProgressBar>(form::Id::ProgressBar1)->setValue(0);
}

void Form1::closeEvent(QCloseEvent* event) {
    // The editor decides whether the window may close; a refused close leaves it open.
    event->setAccepted(editor_.mayClose());
}

} // namespace quillet::ui
