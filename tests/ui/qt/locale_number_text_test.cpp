/*
 * Checks how LocaleNumberText reads and writes numbers under a given QLocale. toNumber must accept
 * the locale's decimal separator and surrounding spaces, and refuse the other separator, empty
 * text and letters. integralText must write whole numbers without group separators and write
 * negative zero as "0". A round trip over every locale Qt knows confirms that any speed the window
 * shows reads back unchanged.
 */
#include "locale_number_text.h"

#include <QTest>

using quillet::ui::LocaleNumberText;

class LocaleNumberTextTest : public QObject {
    Q_OBJECT

private slots:
    void toNumber_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("english integer") << "en_US"
                                         << "120" << true << 120.0;
        QTest::newRow("english decimal") << "en_US"
                                         << "4.5" << true << 4.5;
        QTest::newRow("english negative") << "en_US"
                                          << "-30" << true << -30.0;
        QTest::newRow("english padded") << "en_US"
                                        << " 90 " << true << 90.0;
        // In en_US a comma is refused outright; it is not taken as a group separator that would
        // give 45.
        QTest::newRow("english comma refused") << "en_US"
                                               << "4,5" << false << 0.0;
        QTest::newRow("german decimal comma") << "de_DE"
                                              << "4,5" << true << 4.5;
        QTest::newRow("german dot refused") << "de_DE"
                                            << "4.5" << false << 0.0;
        QTest::newRow("empty") << "en_US"
                               << "" << false << 0.0;
        QTest::newRow("letters") << "en_US"
                                 << "abc" << false << 0.0;
    }
    void toNumber() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        // toNumber takes a std::string, so the QString test text is converted first.
        const auto number = LocaleNumberText(QLocale(locale)).toNumber(text.toStdString());
        QCOMPARE(number.has_value(), accepted);
        // The value column is compared only for accepted rows.
        if (accepted)
            QCOMPARE(*number, value);
    }

    void integralText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "en_US" << 120.0 << "120";
        QTest::newRow("negative") << "en_US" << -35.0 << "-35";
        // Negative zero is written as "0", not "-0".
        QTest::newRow("negative zero") << "en_US" << -0.0 << "0";
        // With grouping, de_DE would write 12.345, a dot that toNumber refuses in that locale (see
        // the "german dot refused" row).
        QTest::newRow("no group separator") << "de_DE" << 12345.0 << "12345";
    }
    void integralText() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(LocaleNumberText(QLocale(locale)).integralText(value)),
                 text);
    }

    // Whatever the window shows as a speed, "Change" takes as it stands, in every locale.
    void shownSpeedIsAcceptedUnedited() {
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
        // More than 100 locales, so the loop cannot pass on an empty list.
        QVERIFY(locales.size() > 100);
        for (const QLocale& locale : locales) {
            const LocaleNumberText numbers(locale);
            // A negative value, zero, and a four-digit value, where a group separator would first
            // appear.
            for (const double speed : {-35.0, 0.0, 120.0, 1234.0}) {
                const std::string shown = numbers.integralText(speed);
                const auto read = numbers.toNumber(shown);
                QVERIFY2(read && *read == speed,
                         qPrintable(locale.name() + ": " + QString::fromStdString(shown)));
            }
        }
    }
};

QTEST_MAIN(LocaleNumberTextTest)
#include "locale_number_text_test.moc"
