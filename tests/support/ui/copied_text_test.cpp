// What the operator copies is the text as shown: the isolation marks a sentence puts around a name never
// reach the clipboard, whichever way the text was copied.
#include "support/isolated_text.h"
#include "support/ui/copied_text.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(CopiedText, IsTheTextAsShownWithoutIsolationMarks)
{
    keepCopiesAsShown();
    const QString sentence = QStringLiteral("File: ") + isolatedText(u"x6100-1.1.7.bin") + u'.';
    ASSERT_NE(sentence, QStringLiteral("File: x6100-1.1.7.bin."));
    struct Way {
        const char* name;
        std::function<void()> copy;
    };
    QLabel label(sentence);
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QLineEdit line(sentence);
    const Way ways[] = {
        {"KeysOnASelectableLabel",
         [&] {
             QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
         }},
        {"KeysOnALine",
         [&] {
             QTest::keyClick(&line, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&line, Qt::Key_C, Qt::ControlModifier);
         }},
        {"ACopyButton", [&] { QApplication::clipboard()->setText(sentence); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        way.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), "File: x6100-1.1.7.bin.");
    }
}

} // namespace
