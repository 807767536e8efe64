// A paste over the accessibility bus is answered with whether text went in: a field that cuts the text
// took some of it, one that refused it whole (and said so) took none.
#include "support/field_limit.h"
#include "support/ui/accessible_paste.h"
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"

#include <QAccessible>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace velmo;

namespace
{

// One row: a factory for the field, the text it holds first, the text pasted, and what
// insertAccessibly is expected to answer.
struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> field;
    QString held;
    QString pasted;
    bool wentIn;
};

std::unique_ptr<QWidget> line(int characters)
{
    auto field = std::make_unique<QLineEdit>();
    boundField(field.get(), FieldLimit::characters(characters));
    return field;
}

std::unique_ptr<QWidget> area(int characters)
{
    return std::make_unique<BoundedTextEdit>(FieldLimit::characters(characters));
}

// Any field that is not a QLineEdit is cast to BoundedTextEdit, so the cases build only these two
// kinds.
void hold(QWidget* field, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setText(text);
    else
        static_cast<BoundedTextEdit*>(field)->setPlainText(text);
}

TEST(AccessiblePaste, AnswersWhetherTextWentIn)
{
    QAccessible::setActive(true);
    // One letter under 40 combining acute accents: few characters, yet more marks than a field
    // keeps under one letter, so the area refuses it whole.
    const QString marked = u'e' + QString(40, QChar(0x0301));
    // For line(4) holding "ab", only two of "cdef" fit, yet some text went in, so the answer is
    // true; line(2) holding "ab" has no room left, so it answers false.
    const Case cases[] = {
        {"line takes it", [] { return line(10); }, "ab", "cd", true},
        {"line cuts it to fit", [] { return line(4); }, "ab", "cdef", true},
        {"line full", [] { return line(2); }, "ab", "cd", false},
        {"line leaves out its only character, a control", [] { return line(10); }, "ab", "\x1b", false},
        {"area takes it", [] { return area(10); }, "ab", "c\nd", true},
        {"area refuses what would outgrow it", [] { return area(4); }, "ab", "cdef", false},
        {"area refuses a letter under 40 marks", [] { return area(100); }, "ab", marked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto field = c.field();
        hold(field.get(), c.held);
        // Inserted at position 1, between 'a' and 'b'; the fresh field each case builds keeps the
        // rows apart.
        EXPECT_EQ(insertAccessibly(field.get(), 1, c.pasted), c.wentIn);
    }
}

} // namespace
