#pragma once

#include "support/app_page.h"

#include <QFrame>
#include <QString>

class QLabel;
class QLayout;

namespace velmo
{

// The notice card most pages open with: an info symbol beside a title over one explaining text.
class NoticeCard : public QFrame
{
    Q_OBJECT
  public:
    NoticeCard(const QString& title, const QString& body, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& body);

  private:
    QLabel* title_;
    QLabel* body_;
};

// One headline value: a title with its symbol, the value, a detail line.
class StatusCard : public QWidget
{
    Q_OBJECT
  public:
    StatusCard(const QString& title, const QString& value, const QString& symbol, const QString& detail,
               QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& value, const QString& symbol, const QString& detail);

  private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* value_;
    QLabel* detail_;
};

NoticeCard* notice(const QString& title, const QString& body, QWidget* parent = nullptr);

// Frames `content` as a page card (padded, full width, rounded, outlined). The card takes ownership.
QFrame* card(QWidget* content, QWidget* parent = nullptr);
QFrame* card(QLayout* content, QWidget* parent = nullptr);

StatusCard* statusCard(const QString& title, const QString& value, const QString& symbol,
                       const QString& detail, QWidget* parent = nullptr);

// The sidebar row of a page: its symbol and title, and a small dot for the pages not built yet.
QWidget* sidebarRow(AppPage page, QWidget* parent = nullptr);

// The placeholder page of CW Station and Voice Keyer.
QWidget* plannedPage(AppPage page, QWidget* parent = nullptr);

// A label that wraps, for the sentences of the pages; its text is laid out once per width (`WrappingLabel`).
QLabel* wrappingLabel(const QString& text, QWidget* parent = nullptr);

// A label of plain text. The format comes before the text: a change of format sets the text again, and Qt
// tells assistive technology of each set, so a label made with its text and then made plain says it twice.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// Deletes every item of a layout, inner layouts and their widgets too, so a list can be built anew.
void clearLayout(QLayout* layout);

} // namespace velmo
