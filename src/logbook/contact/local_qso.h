#pragma once

#include "logbook/contact/qso_mode.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace velmo
{

// One logbook contact. Texts compare by canonical equivalence (their NFC forms), so the same note typed
// with a precomposed or a combining accent is the same note.
struct LocalQSO {
    QUuid id;
    QDateTime startedAt; // UTC; an invalid time stands for a non-finite instant
    QString callsign;
    qint64 frequencyHz = 0;
    QSOMode mode = QSOMode::other;
    QString sentReport;
    QString receivedReport;
    QString radioModel;
    QString notes;
    std::optional<QString> originalADIFMode;
    std::optional<QString> originalADIFSubmode;

    bool operator==(const LocalQSO& other) const;
};

// What the add and edit forms hand to the store, exactly as typed.
struct LocalQSOInput {
    QDateTime startedAt;
    QString callsign;
    QString frequencyMHz;
    QSOMode mode = QSOMode::ft8;
    QString sentReport;
    QString receivedReport;
    QString radioModel;
    QString notes;
};

// A contact without its id: recognises the same contact stored under another id. Its texts are taken as
// every way in takes them (ContactFields::normalised), so a value an earlier build kept untrimmed or in lower
// case ("mfsk ") is the same content as that value restored or imported now ("MFSK"); and the notes are kept
// with every line break as LF, so a note kept with CR LF (as ADI files were read before their reader gave
// LF) or with a lone CR is the same content as the note typed with LF. The contact itself keeps its values as
// they came.
struct LocalQSOContent {
    QDateTime startedAt;
    QString callsign;
    qint64 frequencyHz = 0;
    QSOMode mode = QSOMode::other;
    QString sentReport;
    QString receivedReport;
    QString radioModel;
    QString notes; // line breaks as LF
    std::optional<QString> originalADIFMode;
    std::optional<QString> originalADIFSubmode;

    explicit LocalQSOContent(const LocalQSO& contact);
    bool operator==(const LocalQSOContent& other) const;
};
size_t qHash(const LocalQSOContent& content, size_t seed = 0);

struct LocalLogbookMergeResult {
    QList<LocalQSO> contacts; // the whole logbook after the merge, newest first
    int importedCount = 0;
    int skippedCount = 0;

    bool operator==(const LocalLogbookMergeResult&) const = default;
};

// Canonical equivalence of two texts.
bool sameText(const QString& a, const QString& b);

} // namespace velmo
