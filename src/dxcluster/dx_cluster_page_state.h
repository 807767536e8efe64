#pragma once

#include "dxcluster/dx_spot.h"
#include "logbook/contact/local_qso.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace velmo
{

// The DX Cluster page's window fields. None is saved; the window's DXClusterConnection lives beside them.
struct DXClusterPageState {
    QString dxTranscript;
    // The last accepted parse of the transcript.
    QList<DXSpot> dxSpots;
    // Written only by the window's creation, Parse spots, Clear and a refused port; the connection
    // keeps its own status.
    QString dxStatus = QStringLiteral("Paste recent DX cluster lines, then select Parse spots.");
    QString dxHost;
    QString dxPort = QStringLiteral("7300");
    QString dxCall;
    QString dxBand = QStringLiteral("All");
    QString dxMode = QStringLiteral("All");
    // Minutes; 0 is no age limit.
    qint64 dxAge = 60;
    bool dxUnworkedOnly = false;
};

// What the page uses of the logbook: the loaded contacts, and its two roads to the Logbook page. The
// window fills them in; an unset one does nothing.
struct DXClusterLogbookLinks {
    std::function<QList<LocalQSO>()> contacts;
    // Opens the Logbook page searching for the call.
    std::function<void(const QString& call)> findInLogbook;
    // Fills the Logbook page's entry form without saving and opens that page.
    std::function<void(const QString& call, std::optional<qint64> frequencyHz, const QString& mode,
                       const QString& source)>
        prepareDraft;
    // Whether the contacts have been read (unset: they have): until then no spot is called new or worked.
    std::function<bool()> contactsRead;
};

} // namespace velmo
