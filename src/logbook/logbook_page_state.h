#pragma once

#include "logbook/adif_export.h"
#include "logbook/local_qso.h"
#include "logbook/logbook_search.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace velmo
{

// The Logbook page's window state: the loaded list, the add form, the filters, the edit form, the removal
// confirmation and the file actions' previews. Lives as long as the window; nothing of it is persisted.
struct LogbookPageState {
    explicit LogbookPageState(const QDateTime& now = QDateTime::currentDateTimeUtc())
        : logbookDateFrom(now), logbookDateTo(now), qsoStartedAt(now), editQSOStartedAt(now)
    {
    }

    // List, status and filters.
    QList<LocalQSO> logbookContacts;
    bool logbookLoaded = false;
    QString logbookStatus = QStringLiteral("Contacts are stored on this Mac only.");
    QString logbookSearchText;
    QString logbookLookupCall;
    std::optional<QSOMode> logbookModeFilter;
    LogbookDateFilter logbookDateFilter = LogbookDateFilter::all;
    QDateTime logbookDateFrom;
    QDateTime logbookDateTo;
    std::optional<QString> logbookRadioFilter;
    LogbookDisplayOrder logbookDisplayOrder = LogbookDisplayOrder::newestFirst;
    qint64 logbookPageIndex = 0;
    QString logbookMinimumMHz;
    QString logbookMaximumMHz;

    // Add form; a callsign in it means an unsaved draft is open.
    QDateTime qsoStartedAt;
    QString qsoCallsign;
    QString qsoFrequencyMHz = QStringLiteral("14.074000");
    QSOMode qsoMode = QSOMode::ssb;
    QString qsoSentReport;
    QString qsoReceivedReport;
    QString qsoNotes;

    // Edit form of one contact.
    std::optional<QUuid> editingQSOID;
    QDateTime editQSOStartedAt;
    QString editQSOCallsign;
    QString editQSOFrequencyMHz;
    QSOMode editQSOMode = QSOMode::ssb;
    QString editQSOSentReport;
    QString editQSOReceivedReport;
    QString editQSORadioModel;
    QString editQSONotes;
    bool editPreserveImportedMode = true;

    // Removal confirmation.
    std::optional<QUuid> pendingQSODelete;
    bool showQSODeleteConfirmation = false;

    // File actions.
    QList<LocalQSO> pendingADIFContacts;
    QString pendingADIFFileName;
    QStringList pendingADIFIgnoredFields;
    qint64 pendingADIFMoreIgnoredFields = 0;
    ADIFExportFormat pendingADIFFormat = ADIFExportFormat::adi;
    quint64 adifPreviewGeneration = 0;
    QList<LocalQSO> pendingBackupContacts;
    QString pendingBackupFileName;
    quint64 backupPreviewGeneration = 0;
    bool logbookImportInProgress = false;
};

} // namespace velmo
