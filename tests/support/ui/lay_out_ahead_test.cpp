#include "support/ui/lay_out_ahead.h"
#include "support/ui/page_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace velmo;

namespace
{

// A page of cards of wrapped sentences, hidden in a shown host, as the window keeps a page built ahead.
struct Host {
    QWidget window;
    QWidget* page;
    std::vector<QWidget*> parts;
    Host()
    {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(13, 9, 17, 5);
        column->addWidget(new QLabel(QStringLiteral("Shown page")));
        page = new QWidget(&window);
        auto* rows = new QVBoxLayout(page);
        for (int i = 0; i < 12; ++i) {
            QLabel* sentence = wrappingLabel(
                QString(QStringLiteral("Worked him from the park on the end-fed, QSL via the bureau. "))
                    .repeated(i + 1));
            rows->addWidget(card(sentence, page));
            parts.push_back(sentence);
        }
        page->hide();
        column->addWidget(page);
        window.resize(700, 1400); // room for the page whole, as in a scroll area
        window.show();
    }
    // Shows the page and runs the layouts its show asks for.
    void showPage()
    {
        page->show();
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Where each sentence is on its page (the show places the page itself).
    std::vector<std::string> places() const
    {
        std::vector<std::string> rects;
        for (const QWidget* part : parts) {
            const QRect at(part->mapTo(page, QPoint()), part->size());
            rects.push_back(QStringLiteral("%1,%2 %3x%4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(at.width())
                                .arg(at.height())
                                .toStdString());
        }
        return rects;
    }
};

// Laid out ahead, the page's parts have the places its show gives them: the show moves nothing.
TEST(LayOutAheadTest, TheShowFindsThePlacesItGives)
{
    Host ahead;
    layOutAhead(ahead.parts.front());
    EXPECT_FALSE(ahead.page->isVisible());
    const std::vector<std::string> before = ahead.places();
    ahead.showPage();
    EXPECT_EQ(ahead.places(), before);

    // The same page shown without it.
    Host plain;
    plain.showPage();
    EXPECT_EQ(plain.places(), before);
}

} // namespace
