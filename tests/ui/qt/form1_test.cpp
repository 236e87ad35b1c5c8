/*
 * Runs the Qt main window through QTest on a real road.bin in a new temporary folder for each
 * test. init makes the folder and clears the recorded messages and beeps. Each test writes the
 * file, builds the form with services that record messages and count beeps instead of showing
 * them, loads it and shows it. cleanup destroys the form before the next init replaces the folder.
 * The tests cover clicks reaching handlers, the speed box's three-character limit, the fixed
 * window and layout, unclipped captions, screen-reader roles, throttled progress, tab order, and
 * input that arrives during a run.
 */
#include "classic_style.h"
#include "form1.h"
#include "road_image.h"
#include "road_layout.h"
#include "system_call_faults.h"
#include "window_cases.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace quillet;
using namespace quillet::testing;

class Form1Test : public QObject {
    Q_OBJECT

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<ui::Form1> form;
    // Every text the form passes to its message service, in order; the tests expect it to stay
    // empty after a successful run.
    QStringList messages;
    // Calls to the form's beep service; each finished run adds one, so the count tells how many
    // runs completed.
    int beeps = 0;

    // The lambdas capture this. That holds because the form is owned here and reset in cleanup.
    // Default options serve most tests; the busy test passes its own to slow the run down.
    void makeForm(FileOptions options = {}) {
        form = std::make_unique<ui::Form1>(
            RoadLocation(folder->path(), std::move(options)),
            ui::Form1::Services{[this](QWidget*, const QString& message) { messages << message; },
                                [this] { ++beeps; }});
    }
    // The bytes must be on disk before Form_Load, which reads them. Waiting for exposure lets
    // later mouse clicks land on a mapped window.
    void startOn(const Bytes& bytes) {
        writeBytes(folder->roadFile(), bytes);
        makeForm();
        QVERIFY(form->Form_Load());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    Bytes onDisk() const { return readBytes(folder->roadFile()); }
    // Names as used by ExpectedPlaces, TabStopsAfterOption2 and the data rows, mapped to the live
    // widgets; map::at throws on a name that is not listed.
    std::map<QString, QWidget*> controls() const {
        return {{"Form1", form.get()},
                {"Frame1", form->control<QGroupBox>(form::Id::Frame1)},
                {"Frame2", form->control<QGroupBox>(form::Id::Frame2)},
                {"Option1", form->control<QRadioButton>(form::Id::Option1)},
                {"Option2", form->control<QRadioButton>(form::Id::Option2)},
                {"Text1", form->control<QLineEdit>(form::Id::Text1)},
                {"Text2", form->control<QLineEdit>(form::Id::Text2)},
                {"Label1", form->control<QLabel>(form::Id::Label1)},
                {"Command1", form->control<QPushButton>(form::Id::Command1)},
                {"ProgressBar1", form->control<QProgressBar>(form::Id::ProgressBar1)}};
    }

private slots:
    // Applied once for the whole run, so sizes and font metrics in every test come from the
    // classic style.
    void initTestCase() { ui::applyClassicStyle(); }
    // A fresh folder and zeroed counters, so each test sees only its own file, messages and beeps.
    void init() {
        folder = std::make_unique<TempFolder>();
        messages.clear();
        beeps = 0;
    }
    void cleanup() { form.reset(); }

    // Each control's click reaches its handler, and the bar follows the run; what the runs do
    // is the editor's, tested headless.
    void eachButtonRunsItsHandler() {
        startOn(buildRoad(shapeFor(DriveSide::Right)));
        // Counted from zero here, so that only the click's run is counted.
        beeps = 0;
        // Records every value the bar takes during the runs, including the final drop back to 0.
        QSignalSpy values(form->control<QProgressBar>(form::Id::ProgressBar1),
                          &QProgressBar::valueChanged);
        QTest::mouseClick(form->control<QRadioButton>(form::Id::Option1), Qt::LeftButton);
        RoadShape expected = shapeFor(DriveSide::Left);
        QVERIFY(onDisk() == buildRoad(expected));
        QVERIFY(form->control<QRadioButton>(form::Id::Option1)->isChecked());
        QVERIFY(!form->control<QRadioButton>(form::Id::Option2)->isChecked());
        QCOMPARE(beeps, 1);
        QCOMPARE(form->control<QProgressBar>(form::Id::ProgressBar1)->maximum(), 5);
        // At least two values are needed so that the second-to-last can be read.
        QVERIFY(values.size() >= 2);
        QCOMPARE(values.at(values.size() - 2).at(0).toInt(), 5); // ran up to the last record
        QCOMPARE(values.last().at(0).toInt(), 0);                // and dropped back
        // The button already selected converts again.
        QTest::mouseClick(form->control<QRadioButton>(form::Id::Option1), Qt::LeftButton);
        QCOMPARE(beeps, 2);

        form->control<QLineEdit>(form::Id::Text2)->setText(QStringLiteral("120"));
        QTest::mouseClick(form->control<QPushButton>(form::Id::Command1), Qt::LeftButton);
        // The file stores the speed divided by 2.9: typing 120 stores 120 / 2.9, about 41.38, as a
        // float.
        expected.storedSpeed = static_cast<float>(120 / 2.9);
        QVERIFY(onDisk() == buildRoad(expected));
        // The speed run sets a different maximum than the side run (10 against 5).
        QCOMPARE(form->control<QProgressBar>(form::Id::ProgressBar1)->maximum(), 10);
        QVERIFY(messages.isEmpty());
        // A failure reaches the user through the window's message.
        form->control<QLineEdit>(form::Id::Text2)->setText(QStringLiteral("abc"));
        QTest::mouseClick(form->control<QPushButton>(form::Id::Command1), Qt::LeftButton);
        // A text that is not a number produces exactly one message, through the service rather
        // than a dialog of its own.
        QCOMPARE(messages.size(), 1);
    }

    void speedBoxTakesThreeCharacters() {
        startOn(buildRoad(shapeFor(DriveSide::Right)));
        form->control<QLineEdit>(form::Id::Text2)->clear();
        // Four typed characters; the fourth is refused.
        QTest::keyClicks(form->control<QLineEdit>(form::Id::Text2), QStringLiteral("1234"));
        QCOMPARE(form->control<QLineEdit>(form::Id::Text2)->text(), QStringLiteral("123"));
    }

    // The limit is on typing only: a faster speed stored in the file shows in full.
    void speedBoxShowsAFourDigitSpeedFromTheFile() {
        RoadShape fast = shapeFor(std::nullopt);
        // Stored as 1450 / 2.9 so that the window, which shows km/h, displays 1450, which is four
        // characters.
        fast.storedSpeed = static_cast<float>(1450 / 2.9);
        startOn(buildRoad(fast));
        QCOMPARE(form->control<QLineEdit>(form::Id::Text2)->text(), QStringLiteral("1450"));
        QTest::keyClick(form->control<QLineEdit>(form::Id::Text2), Qt::Key_End);
        // A fifth character typed at the end is refused; the text is already over the limit.
        QTest::keyClick(form->control<QLineEdit>(form::Id::Text2), Qt::Key_5);
        QCOMPARE(form->control<QLineEdit>(form::Id::Text2)->text(), QStringLiteral("1450"));
        // Deleting still works above the limit, leaving 145.
        QTest::keyClick(form->control<QLineEdit>(form::Id::Text2), Qt::Key_Backspace);
        QCOMPARE(form->control<QLineEdit>(form::Id::Text2)->text(), QStringLiteral("145"));
        // Typed over in full, it is held to three characters again.
        form->setSpeedText("1450");
        QCOMPARE(form->control<QLineEdit>(form::Id::Text2)->text(), QStringLiteral("1450"));
        // Ctrl+A selects everything, so the typed text replaces it and the three-character limit
        // applies again.
        QTest::keyClick(form->control<QLineEdit>(form::Id::Text2), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->control<QLineEdit>(form::Id::Text2), QStringLiteral("1234"));
        QCOMPARE(form->control<QLineEdit>(form::Id::Text2)->text(), QStringLiteral("123"));
        // So is a text put in at once, as a paste or an input method does.
        form->setSpeedText("1450");
        form->control<QLineEdit>(form::Id::Text2)->selectAll();
        // insert replaces the selection in a single call, as a paste does, and is cut to three
        // characters.
        form->control<QLineEdit>(form::Id::Text2)->insert(QStringLiteral("1234"));
        QCOMPARE(form->control<QLineEdit>(form::Id::Text2)->text(), QStringLiteral("123"));
    }

    void windowIsTheFixedClassicWindow() {
        startOn(buildRoad(shapeFor(DriveSide::Right)));
        QCOMPARE(form->windowTitle(), QStringLiteral("Quillet 0.1 for KESTREL"));
        QCOMPARE(form->size(), QSize(ClientWidth, ClientHeight));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        // In Qt, geometry is the client area without the frame, so this compares the client origin
        // with ClientLeft and ClientTop.
        QCOMPARE(form->geometry().topLeft(), QPoint(ClientLeft, ClientTop));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!form->windowIcon().isNull());
        // Only when QUILLET_SCREENSHOT names a path is a picture saved there; otherwise the step
        // is skipped.
        if (const QByteArray path = qgetenv("QUILLET_SCREENSHOT"); !path.isEmpty())
            QVERIFY(form->grab().save(QString::fromLocal8Bit(path)));
    }

    // One row per ExpectedPlaces entry, named after its control, holding the rectangle and the
    // container it must sit in.
    void controlsStandWhereTheLayoutSays_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("parent");
        for (const ExpectedPlace& place : ExpectedPlaces)
            QTest::newRow(place.control)
                << place.control << QRect(place.left, place.top, place.width, place.height)
                << place.container;
    }
    void controlsStandWhereTheLayoutSays() {
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        QFETCH(QString, parent);
        startOn(buildRoad(shapeFor(DriveSide::Right)));
        QWidget* widget = controls().at(control);
        // geometry is relative to the parent. The parent check therefore catches a control placed
        // in the wrong frame even when its numbers match.
        QCOMPARE(widget->geometry(), rect);
        QCOMPARE(widget->parentWidget(), controls().at(parent));
    }

    void noCaptionIsClipped() {
        startOn(buildRoad(shapeFor(DriveSide::Right)));
        for (QRadioButton* option : {form->control<QRadioButton>(form::Id::Option1),
                                     form->control<QRadioButton>(form::Id::Option2)}) {
            QStyleOptionButton style;
            style.initFrom(option);
            style.text = option->text();
            const QRect text =
                option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
            QVERIFY2(option->fontMetrics().horizontalAdvance(option->text()) <= text.width(),
                     qPrintable(option->text()));
        }
        for (QGroupBox* frame : {form->control<QGroupBox>(form::Id::Frame1),
                                 form->control<QGroupBox>(form::Id::Frame2)})
            QVERIFY(frame->fontMetrics().horizontalAdvance(frame->title()) < frame->width() - 16);
        QVERIFY(form->control<QPushButton>(form::Id::Command1)
                    ->fontMetrics()
                    .horizontalAdvance(form->control<QPushButton>(form::Id::Command1)->text()) <
                form->control<QPushButton>(form::Id::Command1)->width() - 8);
        QVERIFY(form->control<QLabel>(form::Id::Label1)
                    ->fontMetrics()
                    .horizontalAdvance(form->control<QLabel>(form::Id::Label1)->text()) <=
                form->control<QLabel>(form::Id::Label1)->width());
        QVERIFY2(form->control<QLineEdit>(form::Id::Text1)
                         ->fontMetrics()
                         .horizontalAdvance(form->control<QLineEdit>(form::Id::Text1)->text()) <=
                     form->control<QLineEdit>(form::Id::Text1)->width() - 4,
                 qPrintable(form->control<QLineEdit>(form::Id::Text1)->text()));
        // The credit line must hold the year and the mail domain, not just fit.
        QVERIFY(form->control<QLineEdit>(form::Id::Text1)->text().contains(QStringLiteral("2006")));
        QVERIFY(form->control<QLineEdit>(form::Id::Text1)
                    ->text()
                    .contains(QStringLiteral("@example.org")));
    }

    void screenReaderCanTellEachControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        // The names a screen reader announces for each control come from captions or accessible
        // names, with the role matching the control's kind.
        QTest::newRow("Frame1") << "Frame1" << int(QAccessible::Grouping) << "Traffic";
        QTest::newRow("Frame2") << "Frame2" << int(QAccessible::Grouping) << "Speed-traffic";
        QTest::newRow("Option1") << "Option1" << int(QAccessible::RadioButton) << "Left-hand drive";
        QTest::newRow("Option2") << "Option2" << int(QAccessible::RadioButton)
                                 << "Right-hand drive";
        QTest::newRow("Text2") << "Text2" << int(QAccessible::EditableText) << "Speed in km/h";
        QTest::newRow("Label1") << "Label1" << int(QAccessible::StaticText) << "km/h";
        QTest::newRow("Command1") << "Command1" << int(QAccessible::Button) << "Change";
        QTest::newRow("Text1") << "Text1" << int(QAccessible::EditableText)
                               << "I. Lind, il@example.org, 2006";
        QTest::newRow("ProgressBar1")
            << "ProgressBar1" << int(QAccessible::ProgressBar) << "Progress";
    }
    void screenReaderCanTellEachControl() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        startOn(buildRoad(shapeFor(DriveSide::Right)));
        QWidget* widget = controls().at(control);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // The credit line must also be reported as read-only, since it can be read but not edited.
        if (control == "Text1")
            QVERIFY(accessible->state().readOnly);
    }

    // A damaged count can put most progress values past the maximum; they are throttled
    // like the rest, so the event loop runs a few times a frame, not once a record.
    void progressPastTheMaximumIsThrottled() {
        RoadShape shape = shapeFor(std::nullopt);
        // 5000 primary records and no secondary ones give a valid file; the next line then damages
        // it.
        shape.primaryCount = 5000;
        shape.secondaryCount = 0;
        Bytes bytes = buildRoad(shape);
        // The field after the 5000 primary records is overwritten with -4000, making the secondary
        // count negative.
        putInt32(bytes, primaryFieldOffset(shape.primaryCount, 0), -4000); // secondary count
        startOn(bytes);
        int loopRuns = 0;
        // A context object for the connection, so that it ends when counter leaves scope.
        QObject counter;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, &counter, [&loopRuns] { ++loopRuns; });
        // A zero-interval timer fires once per pass of the event loop, so loopRuns counts the
        // passes during the run.
        ticker.start(0);
        form->control<QLineEdit>(form::Id::Text2)->setText(QStringLiteral("50"));
        QTest::mouseClick(form->control<QPushButton>(form::Id::Command1), Qt::LeftButton);
        ticker.stop();
        // The damaged count does not stop the run; no message is shown.
        QVERIFY(messages.isEmpty());
        QCOMPARE(form->control<QProgressBar>(form::Id::ProgressBar1)->maximum(), 1000);
        // Fewer than 100 passes for 5000 records means updates are batched rather than sent once
        // per record.
        QVERIFY2(loopRuns < 100, qPrintable(QString::number(loopRuns)));
    }

    // The option buttons form one tab stop, as a group of them does, even with none selected.
    void tabOrderFollowsTheTabIndexes() {
        // A file with no side, so neither option starts checked.
        startOn(buildRoad(shapeFor(std::nullopt)));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Focus starts on Option2 even though it is not checked.
        QCOMPARE(QApplication::focusWidget(), form->control<QRadioButton>(form::Id::Option2));
        QList<QWidget*> visited;
        // Three Tabs, recording where focus lands after each.
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QList<QWidget*> expected;
        for (const char* name : TabStopsAfterOption2)
            expected << controls().at(name);
        QCOMPARE(visited, expected);
        // Text1 takes no focus, which is why it does not appear among the tab stops.
        QCOMPARE(form->control<QLineEdit>(form::Id::Text1)->focusPolicy(), Qt::NoFocus);
        QVERIFY(form->control<QLineEdit>(form::Id::Text1)->isReadOnly());
        // With no side in the file, focus alone chooses none; Space does.
        QVERIFY(!form->control<QRadioButton>(form::Id::Option1)->isChecked() &&
                !form->control<QRadioButton>(form::Id::Option2)->isChecked());
        QCOMPARE(beeps, 0);
        QTest::keyClick(form->control<QRadioButton>(form::Id::Option2), Qt::Key_Space);
        QVERIFY(form->control<QRadioButton>(form::Id::Option2)->isChecked());
        QCOMPARE(beeps, 1);
    }

    // Input that reaches the window during a run waits for the run's end.
    void inputDuringARunWaitsForItsEnd_data() {
        // The input that arrives mid-run is either a click on the other side or a close of the
        // window.
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("click on the other side") << false;
        QTest::newRow("close the window") << true;
    }
    void inputDuringARunWaitsForItsEnd() {
        QFETCH(bool, closeWindow);
        RoadShape big = shapeFor(DriveSide::Right);
        big.primaryCount = 20'000;
        writeBytes(folder->roadFile(), buildRoad(big));
        // 20,000 records and slowed calls make the run long enough for the input to arrive while
        // it is still going.
        makeForm({4096, slowCalls()});
        QVERIFY(form->Form_Load());
        form->show();
        beeps = 0;
        bool interrupted = false;
        // The first nonzero bar value proves a run is under way; interrupted makes the input
        // happen only once.
        connect(form->control<QProgressBar>(form::Id::ProgressBar1), &QProgressBar::valueChanged,
                this, [&](int value) {
                    if (value > 0 && !interrupted) {
                        interrupted = true;
                        if (closeWindow)
                            form->close();
                        else
                            QTest::mouseClick(form->control<QRadioButton>(form::Id::Option2),
                                              Qt::LeftButton);
                        // No beep yet: handling the input did not finish the first run, and did
                        // not start the second one inside it.
                        QCOMPARE(beeps, 0); // the first run is still going
                    }
                });
        // mouseClick returns only after the run, and any input queued during it, has been handled.
        QTest::mouseClick(form->control<QRadioButton>(form::Id::Option1), Qt::LeftButton);
        QVERIFY(interrupted);
        // Had the second run started inside the first, the file would be mixed.
        QCOMPARE(beeps, closeWindow ? 1 : 2);
        QCOMPARE(form->isVisible(), !closeWindow);
        QCOMPARE(form->control<QRadioButton>(form::Id::Option2)->isChecked(), !closeWindow);
        if (closeWindow)
            big.side = shapeFor(DriveSide::Left).side;
        QVERIFY(onDisk() == buildRoad(big));
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot, with init and cleanup around
// every test.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
