// Text for the planner: a text wrapped and elided in a box, compared with the lines it should
// make drawn one by one; the text colour on a background; the forms of times and dates that fit.
#include "app/planner/planner_text.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "app/planner/planner_model.h"

namespace {

constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

QImage Blank() {
    QImage image(260, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

int LineHeight() {
    return QFontMetrics(QGuiApplication::font()).height();
}

// What DrawElidedText paints into the box.
QImage Drawn(const QRect& box, const QString& text) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setPen(Qt::black);
    DrawElidedText(painter, box, text);
    return image;
}

// The lines as given, one under the other from the box's top left.
QImage Lines(const QRect& box, const QStringList& lines) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i) {
        painter.drawText(QRect(box.left(), box.top() + i * LineHeight(), box.width(), LineHeight()),
                         kFlags, lines[i]);
    }
    return image;
}

// The smallest rectangle that holds every pixel that is not white.
QRect InkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int64_t Clock(int hour, int minute, int second = 0) {
    return QDate(2024, 5, 15).toJulianDay() * kSecondsPerDay + hour * kSecondsPerHour +
           minute * 60 + second;
}

}  // namespace

TEST(PlannerText, OneLineFitsOrEndsInAnEllipsis) {
    const QFontMetrics metrics(QGuiApplication::font());
    const QRect box(10, 10, 120, LineHeight());
    EXPECT_EQ(Drawn(box, QStringLiteral("Lunch")), Lines(box, {QStringLiteral("Lunch")}));

    const QString longText = QStringLiteral("Quarterly report deadline with the auditors");
    const QString elided = metrics.elidedText(longText, Qt::ElideRight, box.width());
    ASSERT_NE(elided, longText);
    EXPECT_EQ(Drawn(box, longText), Lines(box, {elided}));

    // Line breaks and tabs are blanks: a box shows one running text.
    EXPECT_EQ(Drawn(box, QStringLiteral("Call\r\nwith\tteam")),
              Drawn(box, QStringLiteral("Call  with team")));
}

TEST(PlannerText, TallerBoxesWrapAtWordsAndElideTheLastLine) {
    const QFontMetrics metrics(QGuiApplication::font());
    const int width = metrics.horizontalAdvance(QStringLiteral("alpha beta")) + 2;
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta");

    const QRect twoLines(10, 10, width, 2 * LineHeight());
    const QString rest = QStringLiteral("gamma delta epsilon zeta");
    ASSERT_GT(metrics.horizontalAdvance(rest), width);
    EXPECT_EQ(Drawn(twoLines, text),
              Lines(twoLines, {QStringLiteral("alpha beta"),
                               metrics.elidedText(rest, Qt::ElideRight, width)}));

    // A box of part of a second line shows one line; a text of one line in a box of three, that
    // line only.
    const QRect oneAndAHalf(10, 10, width, LineHeight() * 3 / 2);
    EXPECT_EQ(Drawn(oneAndAHalf, text),
              Lines(oneAndAHalf, {metrics.elidedText(text, Qt::ElideRight, width)}));
    const QRect threeLines(10, 10, 200, 3 * LineHeight());
    EXPECT_EQ(Drawn(threeLines, QStringLiteral("Lunch")),
              Lines(threeLines, {QStringLiteral("Lunch")}));
}

TEST(PlannerText, NothingIsDrawnOutsideTheBox) {
    const QString texts[] = {QStringLiteral("Meeting"),
                             QStringLiteral("Mailbox migration review with the whole team"),
                             QStringLiteral("Supercalifragilisticexpialidocious")};
    for (const QString& text : texts) {
        for (int width : {1, 3, 6, 12, 30, 70, 150}) {
            for (int height :
                 {LineHeight() / 2, LineHeight(), 2 * LineHeight() + 3, 4 * LineHeight()}) {
                const QRect box(20, 8, width, height);
                const QImage image = Drawn(box, text);
                const QRect ink = InkBounds(image);
                EXPECT_TRUE(box.contains(ink) || ink.isNull())
                    << text.toStdString() << " in " << width << "x" << height;
                // Even a box too narrow for one letter before an ellipsis shows the start of it.
                if (width >= 6 && height >= LineHeight()) {
                    EXPECT_FALSE(ink.isNull())
                        << text.toStdString() << " in " << width << "x" << height;
                }
            }
        }
    }
    // Nothing at all for no text or no box.
    const QImage blank = Blank();
    EXPECT_EQ(Drawn(QRect(10, 10, 100, 40), QString()), blank);
    EXPECT_EQ(Drawn(QRect(10, 10, 0, 40), QStringLiteral("Lunch")), blank);
    EXPECT_EQ(Drawn(QRect(10, 10, 100, 0), QStringLiteral("Lunch")), blank);
}

TEST(PlannerText, TextColourReadsOnTheBackground) {
    struct Case {
        const char* what;
        QColor background;
        QColor text;
    };
    // Luminance 0.299 R + 0.587 G + 0.114 B, on a scale to 255: dark below 140.
    const Case cases[] = {
        {"black", QColor(0, 0, 0), Qt::white},
        {"white", QColor(255, 255, 255), Qt::black},
        {"red", QColor(255, 0, 0), Qt::white},
        {"green", QColor(0, 255, 0), Qt::black},
        {"blue", QColor(0, 0, 255), Qt::white},
        {"grey just dark", QColor(139, 139, 139), Qt::white},
        {"grey just light", QColor(140, 140, 140), Qt::black},
    };
    for (const Case& c : cases) EXPECT_EQ(TextColorOn(c.background), c.text) << c.what;
}

TEST(PlannerText, TimesOfDay) {
    struct Case {
        int64_t clock;
        const char* text;
    };
    const Case cases[] = {
        {Clock(0, 0), "00:00"},
        {Clock(9, 5), "09:05"},
        {Clock(13, 30, 59), "13:30"},
        {Clock(23, 59, 59), "23:59"},
        {Clock(24, 0), "00:00"},  // the next midnight
        {-60, "23:59"},           // before the clock's day 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeOfDayText(c.clock), QString::fromLatin1(c.text)) << c.clock;
    }
}

TEST(PlannerText, TheFirstTextThatFits) {
    const QFontMetrics metrics(QGuiApplication::font());
    const QStringList names = {QStringLiteral("Wednesday"), QStringLiteral("Wed"),
                               QStringLiteral("W")};
    const int full = metrics.horizontalAdvance(names[0]);
    const int abbreviated = metrics.horizontalAdvance(names[1]);
    const int letter = metrics.horizontalAdvance(names[2]);
    ASSERT_GT(letter, 1);
    EXPECT_EQ(FittingText(metrics, names, full + 20), names[0]);
    EXPECT_EQ(FittingText(metrics, names, full), names[0]);
    EXPECT_EQ(FittingText(metrics, names, full - 1), names[1]);
    EXPECT_EQ(FittingText(metrics, names, abbreviated - 1), names[2]);
    // Too narrow for any: the last, elided; nothing where not even the ellipsis fits. (A text of
    // one letter is never elided: the painter's clip cuts it.)
    const QStringList twoNames = {names[0], names[1]};
    const QString elided = FittingText(metrics, twoNames, abbreviated - 1);
    EXPECT_TRUE(elided.endsWith(QChar(0x2026))) << elided.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(elided), abbreviated - 1);
    EXPECT_EQ(FittingText(metrics, twoNames, 0), QString());
    EXPECT_EQ(FittingText(metrics, twoNames, -5), QString());
    EXPECT_EQ(FittingText(metrics, names, letter - 1), names[2]);
    EXPECT_EQ(FittingText(metrics, {}, 100), QString());
}

TEST(PlannerText, DayHeadersInTheLongestFormThatFits) {
    const QDate wednesday(2024, 5, 15);
    const char* const forms[] = {"Wednesday, May 15", "Wed, May 15", "Wed 15", "15"};
    for (int form = 0; form < kDayHeaderFormCount; ++form) {
        EXPECT_EQ(DayHeaderText(wednesday, form), QString::fromLatin1(forms[form])) << form;
    }
    EXPECT_EQ(DayHeaderText(wednesday, -1), QString::fromLatin1(forms[0]));
    EXPECT_EQ(DayHeaderText(wednesday, 9), QString::fromLatin1(forms[3]));

    // A week: every day's header has to fit, so the widest day decides.
    std::vector<QDate> week;
    for (int day = 13; day <= 19; ++day) week.push_back(QDate(2024, 5, day));
    const QFontMetrics metrics(QGuiApplication::font());
    auto widest = [&](int form) {
        int width = 0;
        for (QDate day : week) {
            width = std::max(width, metrics.horizontalAdvance(DayHeaderText(day, form)));
        }
        return width;
    };
    const int monday = metrics.horizontalAdvance(DayHeaderText(week.front(), 0));
    ASSERT_LT(monday, widest(0));
    EXPECT_EQ(DayHeaderFormThatFits(week, monday, metrics), 1);
    EXPECT_EQ(DayHeaderFormThatFits(week, widest(0), metrics), 0);
    EXPECT_EQ(DayHeaderFormThatFits(week, widest(0) - 1, metrics), 1);
    EXPECT_EQ(DayHeaderFormThatFits(week, widest(1) - 1, metrics), 2);
    EXPECT_EQ(DayHeaderFormThatFits(week, widest(2) - 1, metrics), 3);
    EXPECT_EQ(DayHeaderFormThatFits(week, 0, metrics), 3) << "the shortest when none fits";
    EXPECT_EQ(DayHeaderFormThatFits({}, 0, metrics), 0) << "no days: nothing is too wide";
}
