#pragma once

#include <QString>

namespace velmo
{

struct FT4RecordingMode;
struct FT8RecordingMode;

// The texts and object names of one mode's cards on the FT8 / FT4 page, so one card class serves both
// modes. Object names let tests and screenshots find the widgets.
struct ModeCardTexts {
    // Check of a typed position.
    QString checkTitle;
    QString checkCaption;
    QString startObject;
    QString baseObject;
    QString checkButton;
    QString checkObject;
    QString checkTooShort;
    QString checkStatusObject;
    QString checkSentenceObject;
    QString checkSentence; // printf format: matching, evaluated, mean advantage, channel
    QString checkNothingMeasured;
    QString checkNote;
    QString inspectCheckedButton;

    // Segment search.
    QString searchTitle;
    QString searchCaption;
    QString segmentObject;
    QString searchButton;
    QString searchDescription;
    QString searchObject;
    QString searchStatusObject;

    // Whole-file scan.
    QString scanTitle;
    QString scanCaption;
    QString scanButton;
    QString scanDescription;
    QString scanObject;
    QString stopButton;
    QString stopObject;
    QString preparingName;
    QString progressName;
    QString scanStatusObject;
    QString resultsObject;
    QString resultsTitle; // %1: readable items
    QString saveButton;
    QString saveObject;
    QString saveDescription;
    QString reportNote;
    QString reportStatusObject;

    // Symbol inspection.
    QString symbolStatusObject;
    QString symbolGroupTitle;
    // FT4's inspection sits under a divider and shows only while it has something to show.
    bool symbolsUnderDivider;
};

template <typename Mode> const ModeCardTexts& cardTexts();
template <> const ModeCardTexts& cardTexts<FT8RecordingMode>();
template <> const ModeCardTexts& cardTexts<FT4RecordingMode>();

} // namespace velmo
