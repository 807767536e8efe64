#include "dxcluster/ui/dx_cluster_page.h"

#include "common/accessible_events.h"
#include "common/focus_probe.h"
#include "common/qt_printers.h"
#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/dx_cluster_review.h"
#include "dxcluster/hand_link.h"
#include "dxcluster/node/loopback_cluster_node.h"
#include "support/shell_state.h"

#include "common/wait_until.h"
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using testing::LoopbackClusterNode;

struct Draft {
    QString call;
    std::optional<qint64> hertz;
    QString mode;
    QString source;
};

// A spot line reported `minutesAgo` before the page's clock.
QString spotLine(const QString& call, int kilohertz, const QString& comment = "FT8", int minutesAgo = 1,
                 const QString& spotter = "Q2XYZ")
{
    const QString time = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString("HHmm");
    return QString("DX de %1: %2.0 %3 %4 %5Z").arg(spotter).arg(kilohertz).arg(call, comment, time);
}

LocalQSO contact(const QString& call, qint64 hertz)
{
    LocalQSO qso;
    qso.callsign = call;
    qso.frequencyHz = hertz;
    return qso;
}

void show(QScrollArea& window, DXClusterPage* page)
{
    window.setWidgetResizable(true);
    window.resize(1100, 900);
    window.setWidget(page);
    window.show();
}

class DXClusterPageTest : public ::testing::Test
{
  protected:
    DXClusterPageTest()
    {
        links.contacts = [this] { return contacts; };
        links.findInLogbook = [this](const QString& call) { lookups.append(call); };
        links.prepareDraft = [this](const QString& call, std::optional<qint64> hertz, const QString& mode,
                                    const QString& source) {
            drafts.append({call, hertz, mode, source});
        };
        page = new DXClusterPage(state, connection, shell, links);
        show(window, page);
    }

    template <typename T = QLabel> T* child(const QString& name) const
    {
        T* widget = page->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QString text(const QString& name) const { return child<QLabel>(name)->text(); }
    // The spot rows as drawn, top to bottom.
    QList<QWidget*> rows() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget*> drawn;
        const QLayout* list = child<QWidget>("spotList")->layout();
        for (int i = 0; i < list->count(); ++i)
            drawn.append(list->itemAt(i)->widget());
        EXPECT_EQ(drawn.size(), page->findChildren<QWidget*>("spotRow").size());
        return drawn;
    }
    void paste(const QString& transcript)
    {
        child<QPlainTextEdit>("dxTranscript")->setPlainText(transcript);
        child<QPushButton>("parseButton")->click();
    }
    void typePort(const QString& port)
    {
        auto* field = child<QLineEdit>("dxPort");
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, port);
    }

    DXClusterPageState state;
    DXClusterConnection connection;
    ShellState shell;
    QList<LocalQSO> contacts;
    QStringList lookups;
    QList<Draft> drafts;
    DXClusterLogbookLinks links;
    // The page in a scrolled view of the window's size, as the window shows it.
    QScrollArea window;
    DXClusterPage* page;
};

TEST_F(DXClusterPageTest, FirstView)
{
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 0 of 0");
    EXPECT_EQ(child<QLineEdit>("dxPort")->text(), "7300");
    EXPECT_TRUE(child("emptyList")->isVisible());
    EXPECT_FALSE(child("rowOverflow")->isVisible());
    EXPECT_EQ(text("dxStatus"), "Paste recent DX cluster lines, then select Parse spots.");
    EXPECT_EQ(text("connectionStatus"), "Disconnected");
    EXPECT_TRUE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("disconnectButton")->isEnabled());
    EXPECT_EQ(child<QComboBox>("bandFilter")->count(), 13);
    EXPECT_EQ(child<QComboBox>("ageFilter")->currentText(), "1 hour");
}

TEST_F(DXClusterPageTest, PortTextIsCheckedBeforeTheConnection)
{
    QTest::keyClicks(child<QLineEdit>("dxHost"), "127.0.0.1");
    QTest::keyClicks(child<QLineEdit>("dxCall"), "q9xyz");
    const struct {
        const char* port;
        const char* pageStatus;
        const char* connectionStatus;
    } cases[] = {
        {"", "Enter a TCP port from 1 to 65535.", "Disconnected"},
        {" 7300", "Enter a TCP port from 1 to 65535.", "Disconnected"},
        {"7300 ", "Enter a TCP port from 1 to 65535.", "Disconnected"},
        {"73a0", "Enter a TCP port from 1 to 65535.", "Disconnected"},
        {"65536", "Enter a TCP port from 1 to 65535.", "Disconnected"},
        {"-1", "Enter a TCP port from 1 to 65535.", "Disconnected"},
        {"0", "Enter a TCP port from 1 to 65535.", "Enter a valid cluster host, port and your callsign."},
        {"-0", "Enter a TCP port from 1 to 65535.", "Enter a valid cluster host, port and your callsign."},
        {"+7300", "Enter a TCP port from 1 to 65535.", "Connecting to 127.0.0.1:7300\u2026"},
    };
    for (const auto& c : cases) {
        typePort(c.port);
        child<QPushButton>("connectButton")->click();
        EXPECT_EQ(text("dxStatus"), c.pageStatus) << c.port;
        EXPECT_EQ(text("connectionStatus"), c.connectionStatus) << c.port;
    }
    EXPECT_EQ(state.dxPort, "+7300");
    EXPECT_EQ(state.dxCall, "q9xyz");
    connection.disconnect();
}

TEST_F(DXClusterPageTest, ShowsAtMostAHundredRows)
{
    QStringList lines;
    for (int i = 0; i < 101; ++i)
        lines.append(spotLine("Q1ABC", 14000 + i));
    paste(lines.join('\n'));
    EXPECT_EQ(text("dxStatus"),
              "Parsed 101 unique spot(s) from this pasted transcript. No network or radio action occurred.");
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 101 of 101");
    EXPECT_EQ(rows().size(), 100);
    EXPECT_TRUE(child("rowOverflow")->isVisible());
    EXPECT_EQ(text("rowOverflow"), "Showing 100 of 101 matching spots.");

    lines.removeLast();
    paste(lines.join('\n'));
    EXPECT_EQ(rows().size(), 100);
    EXPECT_FALSE(child("rowOverflow")->isVisible());
}

// The overflow line is true or empty, shown or not: a screen reader may read a hidden label's text.
TEST_F(DXClusterPageTest, TheOverflowLineHoldsNoFalseText)
{
    const struct {
        int spots;
        const char* overflow;
    } cases[] = {{0, ""}, {40, ""}, {100, ""}, {101, "Showing 100 of 101 matching spots."}, {27, ""}};
    for (const auto& c : cases) {
        QStringList lines;
        for (int i = 0; i < c.spots; ++i)
            lines.append(spotLine("Q1ABC", 14000 + i));
        paste(lines.join('\n'));
        EXPECT_EQ(text("rowOverflow"), c.overflow) << c.spots;
        EXPECT_EQ(child("rowOverflow")->isVisible(), c.spots > 100) << c.spots;
    }
}

TEST_F(DXClusterPageTest, TranscriptSizeLimitKeepsEarlierSpots)
{
    paste(spotLine("Q1ABC", 14074));
    ASSERT_EQ(state.dxSpots.size(), 1);
    const QString line = spotLine("Q2DEF", 7074) + "\n";
    QString exact = line + QString(99, 'x').append('\n').repeated(1990);
    exact += QString(200'000 - exact.toUtf8().size() - 2, 'x') + "\u00e9";
    paste(exact + "x");
    EXPECT_EQ(text("dxStatus"), "Transcript exceeds 200 KB. Select a shorter excerpt.");
    EXPECT_EQ(state.dxSpots.first().call, "Q1ABC");
    paste(exact);
    EXPECT_EQ(state.dxSpots.first().call, "Q2DEF");
    paste("");
    EXPECT_EQ(text("dxStatus"),
              "Parsed 0 unique spot(s) from this pasted transcript. No network or radio action occurred.");
}

TEST_F(DXClusterPageTest, TranscriptIsReadAsPasted)
{
    // A no-break space is not a field separator, and a line or paragraph separator is a line break of
    // its own size: the editor must not turn them into spaces and line feeds.
    const QString spaced = spotLine("Q1ABC", 14074);
    const QString noBreak = QString(spaced).replace(": ", ":\u00a0");
    paste(noBreak + "\n" + spaced.left(20) + "\u2028" + spaced.mid(20));
    EXPECT_EQ(state.dxTranscript, noBreak + "\n" + spaced.left(20) + "\u2028" + spaced.mid(20));
    EXPECT_EQ(text("dxStatus"),
              "Parsed 0 unique spot(s) from this pasted transcript. No network or radio action occurred.");

    const QString line = spotLine("Q2DEF", 7074) + "\u2028";
    QString exact = line + QString(98, 'x').append("\u00a0\n").repeated(1900);
    exact += QString(200'000 - exact.toUtf8().size(), 'x');
    paste(exact + "\u00a0");
    EXPECT_EQ(text("dxStatus"), "Transcript exceeds 200 KB. Select a shorter excerpt.");
    EXPECT_TRUE(state.dxSpots.isEmpty());
    paste(exact);
    ASSERT_EQ(state.dxSpots.size(), 1);
    EXPECT_EQ(state.dxSpots.first().call, "Q2DEF");
}

// A pasted line whose comment piles more than 30 accents on a letter is refused like any bad line; one at
// the bound is listed, its row showing a bounded part of the comment.
TEST_F(DXClusterPageTest, PastedSpotsBeyondTheCombiningMarkBoundAreRefused)
{
    const QString acute(1, QChar(0x0301));
    const QString edge = "FT8 a" + acute.repeated(30) + " b" + acute.repeated(30);
    paste(QStringList{spotLine("Q1BAD", 14074, "FT8 a" + acute.repeated(440)), spotLine("Q1EDG", 14075, edge),
                      spotLine("Q1ORD", 14076, "FT8 -12 dB")}
              .join('\n'));
    EXPECT_EQ(text("dxStatus"),
              "Parsed 2 unique spot(s) from this pasted transcript. No network or radio action occurred.");
    QStringList comments;
    for (QWidget* row : rows())
        comments.append(row->findChild<QLabel*>("spotComment")->text());
    EXPECT_EQ(comments, (QStringList{"FT8 \u2026", "FT8 -12 dB"}));
    EXPECT_EQ(state.dxSpots.first().comment, edge);
}

TEST_F(DXClusterPageTest, FiltersAndBadges)
{
    contacts = {contact("q1abc", 14'074'000), contact("Q2DEF", 7'074'000)};
    paste(QStringList{spotLine("Q1ABC", 14020), spotLine("Q2DEF", 14074), spotLine("Q3GHI", 14200, "USB 59"),
                      spotLine("Q4JKL", 475, "CW"), spotLine("Q5MNO", 14074, "FT8", 90)}
              .join('\n'));
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 4 of 5");
    QStringList details;
    for (QWidget* row : rows())
        details.append(row->findChild<QLabel*>("spotDetail")->text().section(" \u00b7 ", 2));
    EXPECT_EQ(details, (QStringList{"Worked on this band", "Worked on another band",
                                    "New call in local logbook", "New call in local logbook"}));

    const auto choose = [this](const QString& name, const QString& choice) {
        auto* combo = child<QComboBox>(name);
        combo->setCurrentText(choice);
        emit combo->activated(combo->currentIndex());
    };
    choose("modeFilter", "SSB");
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 0 of 5");
    EXPECT_TRUE(child("emptyList")->isVisible());
    choose("modeFilter", "All");
    choose("bandFilter", "20m");
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 3 of 5");
    choose("bandFilter", "All");
    choose("ageFilter", "All");
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 5 of 5");
    child<QCheckBox>("newCallsOnly")->setChecked(true);
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 3 of 5");
    child<QCheckBox>("newCallsOnly")->setChecked(false);

    // The window clock moves on: a spot past the age limit drops out at the next redraw.
    choose("ageFilter", "15 min");
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 4 of 5");
    shell.now = shell.now.addSecs(15 * 60);
    page->refresh();
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 0 of 5");
}

TEST_F(DXClusterPageTest, RowButtonsHandTheSpotToTheLogbook)
{
    paste(spotLine("Q8VWX", 21295, "USB 59 loud", 1, "Q7STU"));
    ASSERT_EQ(rows().size(), 1);
    auto* find = rows().first()->findChild<QPushButton*>();
    EXPECT_EQ(find->accessibleName(), "Find DX spot Q8VWX in Logbook");
    find->click();
    rows().first()->findChild<QPushButton*>("prepareDraft")->click();
    EXPECT_EQ(lookups, QStringList{"Q8VWX"});
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.first().call, "Q8VWX");
    EXPECT_EQ(drafts.first().hertz, 21'295'000);
    EXPECT_EQ(drafts.first().mode, "USB");
    EXPECT_EQ(drafts.first().source, "Cluster spot from Q7STU");
}

TEST_F(DXClusterPageTest, LiveAndPastedCopiesOfASpotAreListedOnceAndClearKeepsTheSession)
{
    const QString live = spotLine("Q1ABC", 7074, "FT8 live", 1, "Q2LIV");
    LoopbackClusterNode node(
        LoopbackClusterNode::parseTranscript("> login: \n< \\r\\n\n> " + live + "\\r\\n\n"));
    QTest::keyClicks(child<QLineEdit>("dxHost"), " 127.0.0.1 ");
    QTest::keyClicks(child<QLineEdit>("dxCall"), "q9xyz");
    typePort(QString::number(node.port()));
    // By keys: Connect hands the focus to Disconnect, and Disconnect back to Connect at the end.
    ASSERT_TRUE(test::activate(&window));
    ASSERT_TRUE(test::focusByKeys(child<QPushButton>("connectButton")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return connection.spots().size() == 1; }));
    EXPECT_EQ(text("connectionStatus"), "Callsign sent; receiving spots. No radio action.");
    EXPECT_FALSE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("disconnectButton")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("disconnectButton"));

    // The same call, hertz and minute from another spotter: one row, the session's copy.
    paste(QString(live).replace("Q2LIV", "Q3PST").replace("FT8 live", "FT8 pasted") + "\n" +
          spotLine("Q1ABC", 7075));
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 2 of 2");
    EXPECT_TRUE(rows().first()->findChild<QLabel*>("spotDetail")->text().startsWith("Q2LIV"));

    child<QPushButton>("clearButton")->click();
    EXPECT_EQ(text("dxStatus"), "Cluster transcript and session spots cleared.");
    EXPECT_EQ(child<QPlainTextEdit>("dxTranscript")->toPlainText(), "");
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 0 of 0");
    EXPECT_TRUE(connection.connected());

    ASSERT_TRUE(test::focusByKeys(child<QPushButton>("disconnectButton")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(text("connectionStatus"), "Disconnected by operator.");
    EXPECT_TRUE(child<QPushButton>("connectButton")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("connectButton"));
}

using test::HandLink;

TEST_F(DXClusterPageTest, LiveSpotsAreDrawnInBatches)
{
    QPointer<HandLink> link;
    connection.setLinkFactory([&link](const QString&, quint16) {
        auto made = std::make_unique<HandLink>();
        link = made.get();
        return made;
    });
    QTest::keyClicks(child<QLineEdit>("dxHost"), "node.example");
    QTest::keyClicks(child<QLineEdit>("dxCall"), "Q9XYZ");
    child<QPushButton>("connectButton")->click();
    ASSERT_TRUE(link);
    link->state(DXClusterLink::State::ready, {});
    QCoreApplication::sendPostedEvents();
    link->receiver("login: ", false, std::nullopt);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // The session's status follows each chunk at once.
    EXPECT_EQ(text("connectionStatus"), "Callsign sent; receiving spots. No radio action.");
    EXPECT_FALSE(child<QPushButton>("connectButton")->isEnabled());

    // A node sending chunk after chunk faster than a redraw: the list is drawn once for all of them.
    for (int i = 0; i < 50; ++i) {
        link->receiver((spotLine(QString("Q1A%1").arg(i), 14000 + i) + "\r\n").toUtf8(), false, std::nullopt);
        QCoreApplication::sendPostedEvents();
    }
    ASSERT_EQ(connection.spots().size(), 50);
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 0 of 0");
    ASSERT_TRUE(test::waitUntil([&] { return text("reviewHeadline") == "Spot review \u00b7 50 of 50"; }))
        << text("reviewHeadline").toStdString();
    ASSERT_EQ(rows().size(), 50);
    EXPECT_TRUE(rows().first()->findChild<QLabel*>("spotLine")->text().startsWith("Q1A49 "));
    connection.disconnect();
}

// Everything a spot row shows and tells assistive technology, top to bottom, with each widget's place in
// its row and each row's place in the list.
std::string drawing(const DXClusterPage& page)
{
    QStringList lines;
    for (const char* name : {"reviewHeadline", "emptyList", "rowOverflow"}) {
        const auto* label = page.findChild<QLabel*>(name);
        lines.append(QString("%1 %2 %3").arg(name).arg(label->isVisibleTo(&page)).arg(label->text()));
    }
    const QLayout* list = page.findChild<QWidget*>("spotList")->layout();
    for (int i = 0; i < list->count(); ++i) {
        const QWidget* row = list->itemAt(i)->widget();
        const auto place = [](const QRect& r) {
            return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        lines.append(QString("%1 %2 %3 %4")
                         .arg(row->objectName(), row->property("spotID").toString(), place(row->geometry()))
                         .arg(row->isVisibleTo(&page)));
        // A row kept hidden in its place away from the view shows nothing yet: its texts and states count,
        // the places of its parts are laid out as it is shown.
        const bool rowShown = row->isVisibleTo(&page);
        for (const QWidget* widget : row->findChildren<QWidget*>()) {
            QString text;
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                text = label->text();
            else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
                text = button->text();
            // A hidden widget draws nothing, wherever it was left.
            const bool visible = widget->isVisibleTo(row);
            const QString where = !visible ? "hidden" : rowShown ? place(widget->geometry()) : "in place";
            lines.append(QString("  %1 %2 \"%3\" \"%4\" %5 enabled %6 font %7")
                             .arg(widget->metaObject()->className(), widget->objectName(), text,
                                  widget->accessibleName(), where)
                             .arg(widget->isEnabled())
                             .arg(widget->font().toString()));
        }
    }
    return lines.join('\n').toStdString();
}

// Layout requests, and the rows that left.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The spots of the rows in their places (shown or kept hidden there) in their order among the list's
// children, which a screen reader follows.
QStringList childOrder(const DXClusterPage& page)
{
    QStringList spots;
    for (const QObject* child : page.findChild<QWidget*>("spotList")->children()) {
        const auto* row = qobject_cast<const QWidget*>(child);
        if (row != nullptr && test::placedOnScreen(row))
            spots.append(row->property("spotID").toString());
    }
    return spots;
}

// Rows are kept and refilled from redraw to redraw: after each change the page must look and act exactly
// as a page drawn afresh from the same state.
TEST_F(DXClusterPageTest, KeptRowsShowWhatFreshRowsShow)
{
    // Clicks both buttons of every drawn row and returns what reached the logbook.
    const auto handOffs = [this](const DXClusterPage& shown) {
        lookups.clear();
        drafts.clear();
        const QLayout* list = shown.findChild<QWidget*>("spotList")->layout();
        for (int i = 0; i < list->count(); ++i) {
            QWidget* row = list->itemAt(i)->widget();
            for (QPushButton* button : row->findChildren<QPushButton*>())
                button->click();
        }
        QStringList told = lookups;
        for (const Draft& draft : drafts)
            told.append(
                QString("%1 %2 %3 %4").arg(draft.call).arg(*draft.hertz).arg(draft.mode, draft.source));
        return told;
    };
    const auto expectAsFresh = [&](const char* step) {
        QScrollArea freshWindow;
        auto* fresh = new DXClusterPage(state, connection, shell, links);
        show(freshWindow, fresh);
        page->refresh();
        settle();
        // Scrolled as the kept page is, so the same rows are near the view.
        freshWindow.verticalScrollBar()->setValue(window.verticalScrollBar()->value());
        settle();
        EXPECT_EQ(drawing(*page), drawing(*fresh)) << step;
        EXPECT_EQ(handOffs(*page), handOffs(*fresh)) << step;
        // Tab and a screen reader go through the rows in the order shown, as on a page built afresh.
        EXPECT_EQ(childOrder(*page), childOrder(*fresh)) << step;
        EXPECT_EQ(test::accessibleOrder(page), test::accessibleOrder(fresh)) << step;
        ASSERT_TRUE(test::activate(fresh));
        const QStringList freshTabs = test::tabOrder(fresh, fresh->findChild<QCheckBox*>("newCallsOnly"));
        ASSERT_TRUE(test::activate(page));
        EXPECT_EQ(test::tabOrder(page, child<QCheckBox>("newCallsOnly")), freshTabs) << step;
    };
    const auto choose = [this](const QString& name, const QString& choice) {
        auto* combo = child<QComboBox>(name);
        combo->setCurrentText(choice);
        emit combo->activated(combo->currentIndex());
    };

    contacts = {contact("q1a3", 14'074'000), contact("Q1A7", 7'074'000)};
    QStringList lines;
    for (int i = 0; i < 104; ++i) {
        const int kilohertz = (i % 3 == 0 ? 7000 : 14000) + i;
        lines.append(spotLine(QString("Q1A%1").arg(i), kilohertz, i % 4 == 0 ? "CW" : "FT8 -12 dB", i % 40,
                              QString("Q2S%1").arg(i % 5)));
    }
    paste(
        QStringList{spotLine("Q1AAA", 14074), spotLine("Q1BBB", 14075), spotLine("Q1CCC", 14076)}.join('\n'));
    expectAsFresh("three spots");
    state.dxSpots.prepend({"Q1DDD", "Q2XYZ", 14'077'000, "", shell.now, "FT8"});
    expectAsFresh("a fourth in front");
    paste(lines.join('\n'));
    expectAsFresh("first list, more than a hundred");

    // New spots in front, as from a live node; one is another report of a listed spot, now with a comment.
    DXSpot arriving = state.dxSpots[5];
    arriving.spotter = "Q9NEW";
    arriving.comment = "loud now";
    state.dxSpots.prepend(arriving);
    expectAsFresh("another report of a listed spot in front");
    for (int i = 0; i < 3; ++i) {
        state.dxSpots.prepend({QString("Q3N%1").arg(i), "Q2XYZ", 14'074'000 + i, "", shell.now, "FT8"});
        expectAsFresh("new spot in front");
    }

    choose("ageFilter", "15 min");
    expectAsFresh("age limit");
    shell.now = shell.now.addSecs(5 * 60);
    expectAsFresh("spots aged out");

    choose("bandFilter", "40m");
    expectAsFresh("band filter");
    choose("bandFilter", "All");
    choose("modeFilter", "CW");
    expectAsFresh("mode filter");
    choose("modeFilter", "All");
    expectAsFresh("filters back");

    contacts.append(contact("Q1A6", 14'074'000));
    contacts[0].frequencyHz = 7'074'000;
    expectAsFresh("logbook changed");
    child<QCheckBox>("newCallsOnly")->setChecked(true);
    expectAsFresh("new calls only");
    contacts.clear();
    expectAsFresh("logbook emptied");
    child<QCheckBox>("newCallsOnly")->setChecked(false);

    choose("modeFilter", "SSB");
    expectAsFresh("nothing matches");
    choose("modeFilter", "All");
    choose("ageFilter", "All");
    expectAsFresh("everything again");
}

TEST_F(DXClusterPageTest, AFocusedRowIsNotGivenAnotherSpot)
{
    paste(QStringList{spotLine("Q1ABC", 14074), spotLine("Q2DEF", 7074)}.join('\n'));
    ASSERT_TRUE(test::activate(&window));
    QPointer<QPushButton> find = rows().first()->findChild<QPushButton*>();
    find->setFocus();
    ASSERT_TRUE(find->hasFocus());

    // Q1ABC leaves the list as Q3GHI enters it: its row must not now offer to find Q3GHI.
    paste(QStringList{spotLine("Q3GHI", 21074), spotLine("Q2DEF", 7074)}.join('\n'));
    settle();
    if (find) {
        EXPECT_EQ(find->accessibleName(), "Find DX spot Q1ABC in Logbook");
    }
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().first()->findChild<QPushButton*>()->accessibleName(), "Find DX spot Q3GHI in Logbook");
}

// After a redraw the focus stays with its spot while the spot is listed, wherever its row went, also when
// newer spots push it below the hundred drawn rows; when the spot leaves the list, the focus goes to the same
// action of the nearest spot drawn, and the next key acts on that spot, which the focus arrival named.
TEST_F(DXClusterPageTest, TheFocusStaysWithItsSpotOrGoesToTheNearestSpot)
{
    const auto arrive = [this](int count) {
        for (int i = 0; i < count; ++i)
            state.dxSpots.prepend(
                {QString("Q3K%1").arg(i), "Q4XYZ", 21'074'000 + i * 100, "", shell.now, "FT8"});
    };
    const auto remove = [this](const QStringList& calls) {
        state.dxSpots.removeIf([&](const DXSpot& spot) { return calls.contains(spot.call); });
    };
    const struct {
        const char* name;
        std::function<void()> change; // to the five spots Q1AAA to Q1EEE, the focus on Q1CCC's row
        bool kept;                    // the focused control keeps the focus
        const char* call;             // the spot of the focused control after the redraw; empty: the heading
    } cases[] = {
        {"moved down", [&] { arrive(3); }, true, "Q1CCC"},
        {"flooded below the hundred drawn rows", [&] { arrive(110); }, true, "Q1CCC"},
        {"its spot left: the spot below", [&] { remove({"Q1CCC"}); }, false, "Q1DDD"},
        {"it and the spots below left: the spot above",
         [&] {
             remove({"Q1CCC", "Q1DDD", "Q1EEE"});
         },
         false, "Q1BBB"},
        {"every spot replaced: the row in its place",
         [&] {
             state.dxSpots.clear();
             arrive(4);
         },
         false, "Q3K1"},
        {"the list emptied: its heading", [&] { state.dxSpots.clear(); }, false, ""},
    };
    for (const bool draft : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (draft ? " (Prepare log draft)" : " (Find in Logbook)"));
            paste(QStringList{spotLine("Q1AAA", 14074), spotLine("Q1BBB", 14075), spotLine("Q1CCC", 14076),
                              spotLine("Q1DDD", 14077), spotLine("Q1EEE", 14078)}
                      .join('\n'));
            settle();
            QWidget* row = rows()[2];
            ASSERT_EQ(row->property("spotID").toString(), state.dxSpots[2].id());
            QPushButton* start =
                draft ? row->findChild<QPushButton*>("prepareDraft") : row->findChild<QPushButton*>();
            lookups.clear();
            drafts.clear();

            const test::FocusOutcome outcome = test::focusAfter(page, start, [&] {
                c.change();
                page->refresh();
                settle();
            });
            const QString call = QString::fromLatin1(c.call);
            const QString spoken = call.isEmpty() ? QString("Spot review \u00b7 0 of 0")
                                   : draft        ? "Prepare log draft for DX spot " + call
                                                  : "Find DX spot " + call + " in Logbook";
            EXPECT_EQ(outcome.focusedName, spoken);
            EXPECT_EQ(outcome.startKept, c.kept);
            test::pressOnFocus(Qt::Key_Space);
            QStringList acted = lookups;
            for (const Draft& made : std::as_const(drafts))
                acted.append(made.call);
            EXPECT_EQ(acted, call.isEmpty() ? QStringList() : QStringList{call});
            EXPECT_EQ(draft ? drafts.size() : lookups.size(), call.isEmpty() ? 0 : 1);
        }
    }
}

// A flood of spots from a live node, one redraw per arrival, the node's 200 newest kept: the focused spot
// keeps its button and the focus, with nothing told of a focus move, for as long as it is listed; when it is
// pushed out, the focus moves once, to the same action of the nearest spot drawn, and stays there as the
// flood goes on.
TEST_F(DXClusterPageTest, AFloodLeavesTheFocusOnASpot)
{
    paste(
        QStringList{spotLine("Q1AAA", 14074), spotLine("Q1BBB", 14075), spotLine("Q1CCC", 14076)}.join('\n'));
    settle();
    ASSERT_TRUE(test::activate(&window));
    QPointer<QPushButton> start = rows()[1]->findChild<QPushButton*>();
    start->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(test::spokenName(start), "Find DX spot Q1BBB in Logbook");
    const QString spot = state.dxSpots[1].id();
    const test::AccessibleEvents events;
    int arrived = 0;
    const auto flood = [&](int count) {
        for (int i = 0; i < count; ++i, ++arrived) {
            state.dxSpots.prepend(
                {QString("Q3F%1").arg(arrived), "Q4XYZ", 21'074'000 + arrived * 10, "", shell.now, "FT8"});
            state.dxSpots.resize(std::min<qsizetype>(state.dxSpots.size(), 200));
            page->refresh();
            if (i % 20 == 0)
                settle();
        }
        settle();
    };
    // Listed below the hundred drawn rows from the 99th arrival on, and still listed until the 199th.
    flood(197);
    ASSERT_TRUE(std::any_of(state.dxSpots.begin(), state.dxSpots.end(),
                            [&](const DXSpot& listed) { return listed.id() == spot; }));
    EXPECT_EQ(QApplication::focusWidget(), start.data());
    EXPECT_TRUE(events.focusArrivals().empty());
    EXPECT_EQ(text("reviewHeadline"), "Spot review \u00b7 200 of 200");
    EXPECT_EQ(rows().last()->property("spotID").toString(), spot);
    EXPECT_EQ(rows().size(), 100);

    flood(60);
    ASSERT_EQ(events.focusArrivals().size(), 1u);
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(events.focusArrivals().front(), focused);
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(test::spokenName(focused).startsWith("Find DX spot Q3F"))
        << test::spokenName(focused).toStdString();
    EXPECT_TRUE(rows().contains(focused->parentWidget()));
}

// A comment a row cuts is read whole all the same: the screen reader hears it as the description of the
// row's first stop, the mouse finds it in the comment's tool tip, and a row holding the keyboard's focus
// shows it whole; only what breaks the size bounds is cut. A comment the row shows whole is heard the same
// way.
TEST_F(DXClusterPageTest, ARowsWholeCommentIsReadWhateverItShows)
{
    const QString english = "CW 599 up 2, listening for Q-prefix stations only tonight, QSL!!";
    ASSERT_EQ(english.size(), 64);
    const QString hindi = QString::fromUtf8("FT8 उत्तर प्रदेश क्षेत्र से बीस मीटर बैंड पर स्पष्ट सिग्नल सुनाई दे");
    const QString piled = "FT8 a" + QString(30, QChar(0x0301)) + " b"; // within the parser's bounds
    const QString shortComment = "FT8 -12 dB";
    paste(QStringList{spotLine("Q1ENG", 14074, english, 1), spotLine("Q1HIN", 14075, hindi, 2),
                      spotLine("Q1PIL", 14076, piled, 3), spotLine("Q1SHO", 14077, shortComment, 4)}
              .join('\n'));
    settle();
    ASSERT_TRUE(test::activate(&window));
    const QList<QWidget*> drawn = rows();
    ASSERT_EQ(drawn.size(), 4);
    const QString comments[] = {english, hindi, piled, shortComment};
    const auto commentOf = [&](int row) { return drawn[row]->findChild<QLabel*>("spotComment"); };
    const auto findOf = [&](int row) { return drawn[row]->findChildren<QPushButton*>().value(0); };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(comments[row].toStdString());
        const QString whole = comments[row].normalized(QString::NormalizationForm_C);
        const bool cut = row < 3;
        EXPECT_EQ(commentOf(row)->text(), DXClusterReview::shownComment(comments[row]));
        EXPECT_EQ(commentOf(row)->text() != whole, cut);
        EXPECT_EQ(commentOf(row)->toolTip(), cut ? whole : QString());
        QAccessibleInterface* find = QAccessible::queryAccessibleInterface(findOf(row));
        ASSERT_NE(find, nullptr);
        EXPECT_EQ(find->text(QAccessible::Name), "Find DX spot " + state.dxSpots[row].call + " in Logbook");
        EXPECT_EQ(find->text(QAccessible::Description), comments[row]);
    }
    // Told once: a redraw of the same spots tells no description again.
    {
        const test::AccessibleEvents events;
        page->refresh();
        settle();
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(events.of(findOf(row), QAccessible::DescriptionChanged).isEmpty()) << row;
    }
    // By the keyboard: the row holding the focus shows its comment whole, on either of its buttons; the one
    // it left shows its cut again.
    findOf(0)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(commentOf(0)->text(), english);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->parentWidget(), drawn[0]);
    EXPECT_EQ(commentOf(0)->text(), english);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), findOf(1));
    EXPECT_EQ(commentOf(0)->text(), DXClusterReview::shownComment(english));
    EXPECT_EQ(commentOf(1)->text(), hindi);
    // Past the row's bounds, yet within the parser's: whole while focused, cut otherwise.
    findOf(2)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(commentOf(2)->text(), DXClusterReview::composedComment(piled));
    EXPECT_EQ(commentOf(1)->text(), DXClusterReview::shownComment(hindi));
    child<QPushButton>("parseButton")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(commentOf(2)->text(), "FT8 \u2026");
}

// The heading the focus falls back to shows that it holds the focus, without moving anything.
TEST_F(DXClusterPageTest, TheListHeadingShowsTheFocus)
{
    paste(QStringList{spotLine("Q1ABC", 14074), spotLine("Q2DEF", 7074)}.join('\n'));
    settle();
    EXPECT_TRUE(test::showsFocus(child("reviewHeadline")));
}

} // namespace
} // namespace velmo
