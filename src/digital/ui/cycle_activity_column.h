// One decoded-message list of the FT8 / FT4 page: a title over a fixed-height scrolling list of rows, each
// with its own actions. Used by the decoded-cycle workspace and the live receive panel alike.
#pragma once

#include "digital/digital_cycle_message.h"

#include <QFrame>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velmo
{

// What a row can do. An action left empty shows no control for it.
struct CycleMessageActions {
    // Moves the Rx cursor (the row's message button).
    std::function<void(double hz)> chooseReceiveFrequency;
    // "Plan reply", offered for texts the reply planner reads as a CQ or a directed message; the column
    // moves the Rx cursor to the row after it.
    std::function<void(const QString& text)> planReply;
    // The logbook menus, offered with the callsigns found in the text.
    std::function<void(const QString& call)> findInLogbook;
    std::function<void(const QString& call)> draftLog;
    // How the operating side reads a message: whether a reply can be planned to it, and the callsigns in
    // it. Left empty, no row offers a reply or a logbook menu.
    std::function<bool(const QString& text)> canPlanReply;
    std::function<QStringList(const QString& text)> callsIn;
};

class CycleActivityColumn : public QFrame
{
    Q_OBJECT
  public:
    static constexpr int listHeight = 180;

    explicit CycleActivityColumn(CycleMessageActions actions, QWidget* parent = nullptr);

    // Rebuilds the rows only when something shown changed, so a redraw five times a second costs nothing.
    void show(const QString& title, const std::vector<DigitalCycleMessage>& messages, bool scanned,
              bool rxOnly);

    // The text shown in place of rows, or empty when rows are listed.
    static QString emptyText(bool hasMessages, bool scanned, bool rxOnly);

  private:
    QWidget* makeRow(const DigitalCycleMessage& message);

    CycleMessageActions actions_;
    QLabel* title_;
    QScrollArea* scroll_;
    QVBoxLayout* rows_;
    // The rows shown, with their messages, top to bottom.
    struct Row {
        DigitalCycleMessage message;
        QWidget* widget;
    };
    std::vector<Row> rowWidgets_;
    QLabel* emptyLabel_ = nullptr;
    std::vector<DigitalCycleMessage> shown_;
    QString shownEmpty_;
    bool built_ = false;
};

// The column builder of the page: a new column showing the rows.
CycleActivityColumn* cycleActivityColumn(const QString& title,
                                         const std::vector<DigitalCycleMessage>& messages, bool scanned,
                                         bool rxOnly, CycleMessageActions actions, QWidget* parent = nullptr);

} // namespace velmo
