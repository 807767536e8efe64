// Every text field of the program, found on its page: a paste is read once, whatever the offered data does
// after its first read, one that brought nothing says so, and each field takes what its sentence names, in
// the unit it names (user-perceived characters whatever the script, or bytes), and says so only when
// something was cut or refused.
#include "app/ui/main_window.h"
#include "cat/report/probe_diagnostic.h"
#include "logbook/logbook_window_controller.h"
#include "support/app_page.h"
#include "support/graphemes.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/field_text.h"

#include "app/ui/own_files.h"
#include "app/ui/told_texts.h"
#include "common/accessible_editing.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "logbook/logbook_test_support.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <variant>

using namespace velmo;

namespace
{

// Offered data whose reads after the first answer `later` (nothing, or another text), as a platform's data
// does once its owner has gone.
class AnsweredOnce : public QMimeData
{
  public:
    AnsweredOnce(QString first, QString later) : first_(std::move(first)), later_(std::move(later)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& type) const override { return type == QLatin1String("text/plain"); }
    int reads() const { return reads_; }
    // Answers anew from the next read: the process's copy hook looks at what is put on the clipboard here, as
    // it looks at the program's own copies (another program's data it never reads).
    void answerAnew() { reads_ = 0; }

  protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type != QLatin1String("text/plain"))
            return {};
        return ++reads_ == 1 ? first_ : later_;
    }

  private:
    QString first_;
    QString later_;
    mutable int reads_ = 0;
};

QString textOf(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    return fieldText(qobject_cast<QPlainTextEdit*>(field));
}

// Pasted by keys over the whole text, as the operator pastes.
void pasteOver(QWidget* field, QMimeData* offered)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setMimeData(offered);
    if (auto* once = dynamic_cast<AnsweredOnce*>(offered))
        once->answerAnew();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void pasteOver(QWidget* field, const QString& text)
{
    auto* offered = new QMimeData;
    offered->setText(text);
    pasteOver(field, offered);
}

class EveryFieldDoor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window.resize(1280, 800);
        ASSERT_TRUE(test::activate(&window));
        // A finished probe whose PTT observation was recorded offers its note field.
        ProbeReportInput input;
        input.startedAt = QDateTime::currentDateTimeUtc();
        input.selectedModel = model().selectedRadioModel();
        input.port = QStringLiteral("/dev/ttyUSB0");
        input.outcome = QStringLiteral("No reply");
        model().cat.reports.recordAttempt(input, {}, std::nullopt);
        model().cat.setPTTObservation(model().cat.state().attemptHistory.attempts().front().id,
                                      OperatorPTTObservation::stayedReceive);
        // A contact to edit offers the edit form's fields.
        ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
            model().logbook.store().merge(logbook_test::contacts(1))));
        model().logbook.reloadLogbook();
        ASSERT_TRUE(test::waitUntil([&] { return !model().logbook.reading(); }));
    }

    WindowModel& model() { return window.model(); }

    // Calls `check` with each text field each page shows, named in the failures; gives how many there were.
    int eachField(const std::function<void(QWidget*)>& check)
    {
        int count = 0;
        QList<QWidget*> seen;
        // The Logbook twice: its search while no contact is edited, then the edit form.
        QList<std::pair<AppPage, bool>> visits;
        for (const AppPage page : allAppPages()) {
            if (!isPlanned(page))
                visits.append({page, false});
            if (page == AppPage::logbook)
                visits.append({page, true});
        }
        for (const auto& [page, editing] : visits) {
            window.showPage(page);
            if (editing) {
                // The contact listed again: an edit form is built in its row.
                for (const char* filter : {"logbookSearch", "minimumMHz", "maximumMHz"})
                    test::replaceOverAccessibility(window.currentPage()->findChild<QLineEdit*>(filter), {});
                test::runFor(100);
                if (model().logbook.state.logbookContacts.isEmpty()) {
                    ADD_FAILURE() << "no contact listed to edit";
                    return count;
                }
                model().logbook.beginEditingLogbookContact(model().logbook.state.logbookContacts.first());
            }
            test::runFor(100);
            QList<QPointer<QWidget>> fields;
            for (QLineEdit* line : window.currentPage()->findChildren<QLineEdit*>()) {
                // A spin box's or a picker's own line is theirs, not a text field.
                if (qobject_cast<QAbstractSpinBox*>(line->parent()) ||
                    qobject_cast<QComboBox*>(line->parent()))
                    continue;
                // Shown or not yet (a mode's other card, a part to come): one door for all.
                if (line->isEnabled() && !line->isReadOnly())
                    fields << line;
            }
            for (BoundedTextEdit* area : window.currentPage()->findChildren<BoundedTextEdit*>())
                if (area->isEnabled() && !area->isReadOnly())
                    fields << area;
            for (const QPointer<QWidget>& field : fields) {
                if (!field || seen.contains(field.data()))
                    continue;
                seen << field.data();
                SCOPED_TRACE((title(page) + u' ' + field->accessibleName() + u' ' + field->objectName())
                                 .toStdString());
                field->setFocus(Qt::TabFocusReason);
                check(field);
                ++count;
            }
        }
        return count;
    }

    test::OwnFiles files;
    MainWindow window{files.defaults};
};

TEST_F(EveryFieldDoor, APasteIsReadOnceWhateverItsOwnerDoesAfter)
{
    struct Offer {
        const char* name;
        QString first;
        QString later;
    };
    const Offer offers[] = {
        {"GoneAfterItsFirstRead", "7", {}},
        {"ChangedAfterItsFirstRead", "7", QString(2'000'000, u'x')},
        {"NoTextAtAll", {}, "7"},
    };
    const int fields = eachField([&](QWidget* field) {
        for (const Offer& offer : offers) {
            SCOPED_TRACE(offer.name);
            const QString before = textOf(field);
            auto* offered = new AnsweredOnce(offer.first, offer.later);
            if (offer.first.isEmpty()) {
                QApplication::clipboard()->setMimeData(offered);
                offered->answerAnew();
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            } else {
                pasteOver(field, offered);
            }
            EXPECT_LE(offered->reads(), 1);
            EXPECT_EQ(textOf(field), offer.first.isEmpty() ? before : offer.first);
            if (offer.first.isEmpty()) {
                EXPECT_EQ(field->accessibleDescription(), nothingCameSentence(NothingCame::noTextPasted));
            }
        }
    });
    // Every page's lines and the four text areas (transcript, report, the add form's and edit form's notes).
    EXPECT_GE(fields, 42);
}

// A text put into an emptied field, what it keeps, and whether it says so.
struct Shape {
    const char* name;
    QString text;
    QString kept;
    bool told;
};

TEST_F(EveryFieldDoor, TakesWhatItsSentenceNamesInItsUnit)
{
    const QRegularExpression said(QStringLiteral("at most ([\\d,]+) (characters|KB|bytes)\\.$"));
    const QString devanagari = QStringLiteral("\u0915\u093F"); // one character, six bytes
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const QString marks40 = u'e' + QString(40, QChar(0x0301));
    const QString marks30 = u'e' + QString(30, QChar(0x0301));
    eachField([&](QWidget* field) {
        const bool area = qobject_cast<BoundedTextEdit*>(field) != nullptr;
        // Megabytes: the field says its limit, and the unit it counts.
        test::replaceOverAccessibility(field, {});
        pasteOver(field, QString(2'000'000, u'x'));
        const QRegularExpressionMatch limit = said.match(field->accessibleDescription());
        ASSERT_TRUE(limit.hasMatch())
            << "unbounded, or unsaid: " << field->accessibleDescription().toStdString();
        const qsizetype n =
            limit.captured(1).remove(u',').toLongLong() * (limit.captured(2) == "KB" ? 1000 : 1);
        const bool characters = limit.captured(2) == "characters";
        EXPECT_TRUE(field->accessibleDescription().startsWith(area ? "Not taken: " : "Cut to fit: "));
        EXPECT_EQ(textOf(field).size(), area ? 0 : n);

        // As many pieces as fit, each `size` in the field's unit.
        const auto fitting = [&](const QString& piece, qsizetype size) { return piece.repeated(n / size); };
        // What a line cuts, an area refuses whole.
        const auto over = [&](const QString& cut) { return area ? QString() : cut; };
        std::vector<Shape> shapes{
            {"AtTheLimit", QString(n, u'x'), QString(n, u'x'), false},
            {"OneOver", QString(n + 1, u'x'), over(QString(n, u'x')), true},
            {"LetterUnder40Marks", marks40, over(marks30), true},
        };
        if (characters) {
            shapes.push_back({"SixteenTimes", QString(16 * n, u'x'), over(QString(n, u'x')), true});
            shapes.push_back({"DevanagariAtTheLimit", fitting(devanagari, 1), fitting(devanagari, 1), false});
            shapes.push_back({"DevanagariOneOver", fitting(devanagari, 1) + devanagari,
                              over(fitting(devanagari, 1)), true});
            shapes.push_back({"FlagsOneOver", fitting(flag, 1) + flag, over(fitting(flag, 1)), true});
        } else {
            shapes.push_back({"DevanagariAtTheLimit", fitting(devanagari, 6), fitting(devanagari, 6), false});
            shapes.push_back({"DevanagariOneOver", fitting(devanagari, 6) + devanagari, {}, true});
        }
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(shape.name);
            test::replaceOverAccessibility(field, {});
            pasteOver(field, shape.text);
            const QString kept = textOf(field);
            EXPECT_EQ(kept.size(), shape.kept.size());
            EXPECT_EQ(kept.compare(shape.kept, Qt::CaseInsensitive), 0);
            if (characters) {
                EXPECT_LE(graphemeCount(kept), n);
            }
            const QString description = field->accessibleDescription();
            const bool told = description.startsWith("Cut to fit: ") || description.startsWith("Not taken: ");
            EXPECT_EQ(told, shape.told) << description.toStdString();
            if (shape.told && shape.text.startsWith(u'e')) {
                EXPECT_TRUE(description.contains("combining marks")) << description.toStdString();
            }
        }
    });
}

} // namespace
