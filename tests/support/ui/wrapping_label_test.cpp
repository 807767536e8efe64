#include "support/ui/wrapping_label.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace velmo;

namespace
{

const QString everyday = QStringLiteral(
    "Worked him from the park on the end-fed with 20 W, signal steady at first and then deep QSB for a "
    "minute; he runs a hex beam at 12 m and was off to the coast for the weekend, so QSL via the bureau. ");

QString repeated(const QString& text, int characters)
{
    QString out;
    while (out.size() < characters)
        out += text;
    return out.left(characters);
}

// Real notes: one long line, other scripts (no spaces in Chinese), short lines, a word wider than the label.
const std::vector<QString> notes = {
    repeated(everyday, 150),
    repeated(everyday, 1000),
    repeated(QStringLiteral("Провели связь из парка, сигнал ровный, QSL через бюро. "), 300),
    repeated(QStringLiteral("اتصال من الحديقة، الإشارة ثابتة ثم خفوت عميق لدقيقة. "), 300),
    repeated(QStringLiteral("在公园用端馈天线通联，信号起初稳定，随后有一分钟深度衰落。"), 300),
    QStringLiteral("Contact 7, worked on the club's end-fed.\nSecond line: QSL via bureau."),
    QString(400, u'W'),
    QStringLiteral("73"),
};
const std::vector<int> widths = {40, 120, 333, 555, 802, 1600};

// A label of Qt's own and the kept one, set up alike.
struct Pair {
    QLabel plain;
    WrappingLabel kept;
    Pair(bool selectable)
    {
        for (QLabel* label : {&plain, static_cast<QLabel*>(&kept)}) {
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            if (selectable)
                label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
    }
    void apply(const std::function<void(QLabel&)>& change)
    {
        change(plain);
        change(kept);
    }
};

// Every height the kept label gives is the one Qt's label gives for the same text, width and settings,
// asked twice (the second from what it kept) and after each change that moves the text.
TEST(WrappingLabelTest, GivesQtsHeightsThroughEveryChange)
{
    QFont larger;
    larger.setPointSizeF(larger.pointSizeF() * 1.6);
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> changes = {
        {"as built", [](QLabel&) {}},
        {"larger font", [&](QLabel& label) { label.setFont(larger); }},
        {"contents margins", [](QLabel& label) { label.setContentsMargins(7, 3, 11, 5); }},
        {"margin", [](QLabel& label) { label.setMargin(6); }},
        {"indent", [](QLabel& label) { label.setIndent(25); }},
        {"right to left", [](QLabel& label) { label.setLayoutDirection(Qt::RightToLeft); }},
        {"style sheet font", [](QLabel& label) { label.setStyleSheet("font-size: 21px;"); }},
        {"new text", [](QLabel& label) { label.setText(label.text() + u' ' + label.text()); }},
        {"no wrap", [](QLabel& label) { label.setWordWrap(false); }},
    };
    for (const bool selectable : {true, false}) {
        for (const QString& text : notes) {
            // The heights are kept first, then each change must move them as it moves Qt's.
            Pair pair(selectable);
            pair.apply([&](QLabel& label) { label.setText(text); });
            for (const auto& [name, change] : changes) {
                pair.apply(change);
                for (int round = 0; round < 2; ++round)
                    for (const int width : widths)
                        ASSERT_EQ(pair.kept.heightForWidth(width), pair.plain.heightForWidth(width))
                            << name << ", selectable " << selectable << ", width " << width << ", round "
                            << round << ": " << text.left(40).toStdString();
            }
        }
    }
}

// Laid out by a layout at its height for a width, the kept label paints what Qt's label paints.
TEST(WrappingLabelTest, PaintsAsQtsLabel)
{
    for (const QString& text : notes) {
        Pair pair(true);
        pair.apply([&](QLabel& label) { label.setText(text); });
        for (const int width : {120, 555}) {
            // Asked first, so the kept height is the one the size comes from.
            pair.kept.heightForWidth(width);
            const QSize size(width, pair.plain.heightForWidth(width));
            pair.apply([&](QLabel& label) { label.resize(size); });
            EXPECT_EQ(pair.kept.grab().toImage(), pair.plain.grab().toImage())
                << "width " << width << ": " << text.left(40).toStdString();
        }
    }
}

} // namespace
