// What a screen reader learns of the Logbook page through the accessibility interfaces: where the edit form
// stands as a client that remembers what it was told hears it, and which label names each picker.
#include "common/accessible_events.h"
#include "common/focus_probe.h"
#include "logbook/logbook_display.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_page_view.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QTest>

#include <map>

namespace velmo::logbook_accessibility_test
{
namespace
{

QList<LocalQSO> contacts(int count)
{
    QList<LocalQSO> list;
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).addSecs(60LL * i);
        qso.callsign = QStringLiteral("Q2A%1").arg(i, 3, 10, QChar(u'0'));
        qso.frequencyHz = 7'074'000;
        qso.mode = QSOMode::ft8;
        qso.radioModel = i % 2 ? QStringLiteral("G90") : QString();
        list.append(qso);
    }
    return list;
}

// A screen reader's client asks for an object's parent once and keeps the answer: Qt's bridge on Linux
// never tells it that a control moved to another parent. So it hears a control in the place it first
// learned for that object; a new object it asks about afresh.
class RememberingClient
{
  public:
    // The name of the nearest named group around `focused`, through the parents as remembered.
    QString groupOf(QWidget* focused)
    {
        QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(focused));
        for (int depth = 0; depth < 64; ++depth) {
            auto known = parents_.find(id);
            if (known == parents_.end()) {
                QAccessibleInterface* parent = QAccessible::accessibleInterface(id)->parent();
                if (parent == nullptr)
                    return {};
                known = parents_.emplace(id, QAccessible::uniqueId(parent)).first;
            }
            id = known->second;
            QAccessibleInterface* parent = QAccessible::accessibleInterface(id);
            if (parent == nullptr)
                return QStringLiteral("<gone>");
            if (const QString name = parent->text(QAccessible::Name); !name.isEmpty())
                return name;
        }
        return {};
    }

  private:
    std::map<QAccessible::Id, QAccessible::Id> parents_;
};

class LogbookAccessibility : public ::testing::Test
{
  public:
    void SetUp() override
    {
        ASSERT_TRUE(
            std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(contacts(5))));
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
        scroll.setWidgetResizable(true);
        scroll.resize(1100, 900);
        page = new LogbookPageView(controller);
        scroll.setWidget(page);
        ASSERT_TRUE(test::activate(&scroll));
    }
    const LocalQSO& contact(const QString& callsign) const
    {
        const auto& list = controller.state.logbookContacts;
        return *std::find_if(list.begin(), list.end(),
                             [&](const LocalQSO& qso) { return qso.callsign == callsign; });
    }
    // The shown control a screen reader names `name`.
    QWidget* spoken(const QString& name) const
    {
        for (QWidget* widget : page->findChildren<QWidget*>())
            if (widget->isVisible() && test::spokenName(widget) == name)
                return widget;
        ADD_FAILURE() << "no shown control spoken as " << name.toStdString();
        return nullptr;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    QScrollArea scroll;
    LogbookPageView* page = nullptr;
};

// Edit, Cancel edit, Edit of another contact, by keys, three times: each time the field the focus lands on
// is heard inside the contact being edited, by a client that has listened since the first Edit.
TEST_F(LogbookAccessibility, TheEditFormIsHeardInTheContactItEdits)
{
    RememberingClient client;
    for (const char* callsign : {"Q2A002", "Q2A000", "Q2A003"}) {
        const LocalQSO& edited = contact(QString::fromLatin1(callsign));
        ASSERT_TRUE(test::focusByKeys(spoken(LogbookDisplay::spokenEdit(edited))));
        test::pressOnFocus(Qt::Key_Space);
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(controller.state.editingQSOID, edited.id);
        EXPECT_EQ(client.groupOf(field), LogbookDisplay::spokenRow(edited)) << callsign;
        ASSERT_TRUE(test::focusByKeys(spoken(QStringLiteral("Cancel edit"))));
        test::pressOnFocus(Qt::Key_Space);
        ASSERT_FALSE(controller.state.editingQSOID.has_value());
        QCoreApplication::processEvents(); // the turn of the event loop before the next key
    }
}

// On Linux a combo box is named by its value ("All modes"); what it chooses is said by the label tied to
// it. Every picker of the page, the edit form's and the custom days' included, has one, saying its name.
TEST_F(LogbookAccessibility, EveryPickerIsNamedByItsLabel)
{
    controller.setDateFilter(LogbookDateFilter::custom);
    controller.beginEditingLogbookContact(contact(QStringLiteral("Q2A001")));
    QStringList named;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisible() || (qobject_cast<QComboBox*>(widget) == nullptr &&
                                     qobject_cast<QAbstractSpinBox*>(widget) == nullptr))
            continue;
        QStringList labels;
        for (const auto& [label, relation] :
             QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{widget->accessibleName()}) << widget->objectName().toStdString();
        named << labels;
    }
    for (const char* name : {"Mode filter", "Contact age", "Radio note filter", "Display order", "From",
                             "Through", "Mode", "QSO time (shown locally, saved as UTC)"})
        EXPECT_TRUE(named.contains(QString::fromLatin1(name))) << name;
}

// Told as a screen reader on the bus hears it: an event carries no text, and the reader asks for the text
// when it takes the event in, so two events of one kind on one object in one turn are heard as the same text
// twice, and an event after which the text is the one heard before repeats it.
class HeardAgain
{
  public:
    explicit HeardAgain(QWidget* scope) : scope_(scope) { known_ = textsNow(); }

    // After one action: each object told of twice, or told a text it already had, with what it said.
    QStringList repeatsSince(const test::AccessibleEvents& events, const QString& action)
    {
        QStringList repeats;
        std::map<std::pair<const QObject*, bool>, int> told;
        for (size_t i = seen_; i < events.told().size(); ++i) {
            const test::ToldEvent& event = events.told()[i];
            const bool name = event.type == QAccessible::NameChanged;
            if ((name || event.type == QAccessible::DescriptionChanged) && event.object)
                ++told[{event.object.data(), name}];
        }
        seen_ = events.told().size();
        const auto now = textsNow();
        for (const auto& [key, count] : told) {
            const auto& [object, name] = key;
            const auto was = known_.find(key);
            const auto is = now.find(key);
            const QString text = is != now.end() ? is->second : QStringLiteral("<hidden>");
            if (count > 1 || (was != known_.end() && was->second == text))
                repeats << action + QStringLiteral(": ") + object->objectName() +
                               (name ? " name " : " description ") + QString::number(count) +
                               QStringLiteral("x '") + text + u'\'';
        }
        known_ = now;
        return repeats;
    }

  private:
    std::map<std::pair<const QObject*, bool>, QString> textsNow() const
    {
        std::map<std::pair<const QObject*, bool>, QString> texts;
        for (QWidget* widget : scope_->findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            if (face == nullptr)
                continue;
            texts[{widget, true}] = face->text(QAccessible::Name);
            texts[{widget, false}] = face->text(QAccessible::Description);
        }
        return texts;
    }

    QWidget* scope_;
    std::map<std::pair<const QObject*, bool>, QString> known_;
    size_t seen_ = 0;
};

// From before the page is shown, through an edit opened, cancelled, opened and saved, a removal and the
// redraws every few seconds: no name or description is told again unchanged.
TEST(LogbookToldOnce, NothingIsToldThatDidNotChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    QList<LocalQSO> list = contacts(150);
    list[1].mode = QSOMode::other;
    list[1].originalADIFMode = QStringLiteral("MFSK");
    list[1].originalADIFSubmode = QStringLiteral("Q65");
    list[2].notes = QStringLiteral("Worked on the vertical.\nQSL by bureau.");
    list[2].sentReport = QStringLiteral("+07");
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(list)));
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    test::AccessibleEvents events;
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.resize(1100, 900);
    auto* page = new LogbookPageView(controller);
    scroll.setWidget(page);
    scroll.show();
    QCoreApplication::processEvents();
    HeardAgain heard(&scroll);
    QStringList repeats;
    const auto step = [&](const QString& action, const std::function<void()>& change) {
        change();
        QCoreApplication::processEvents();
        repeats << heard.repeatsSince(events, action);
    };
    step("load", [&] {
        controller.windowAppeared();
        ASSERT_TRUE(logbook_test::settle(controller));
    });
    step("redraw", [&] { emit controller.changed(); });
    const LocalQSO imported = controller.state.logbookContacts[1];
    for (int round = 0; round < 2; ++round) {
        step("edit", [&] { controller.beginEditingLogbookContact(imported); });
        step("redraw while editing", [&] { emit controller.changed(); });
        step(round == 0 ? "cancel" : "save", [&] {
            if (round == 0)
                controller.cancelEdit();
            else
                controller.saveEditedLogbookContact(imported.id);
            ASSERT_TRUE(logbook_test::settle(controller));
        });
    }
    step("remove", [&] {
        controller.requestRemoval(controller.state.logbookContacts[3].id);
        controller.confirmRemoval();
    });
    step("removal written", [&] { ASSERT_TRUE(logbook_test::settle(controller)); });
    step("redraw", [&] { emit controller.changed(); });
    step("next page", [&] { controller.showPage(1); });
    step("reload", [&] {
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
    });
    EXPECT_EQ(repeats, QStringList());
}

} // namespace
} // namespace velmo::logbook_accessibility_test
