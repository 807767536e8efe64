#pragma once

#include "logbook/adif/adif_import.h"
#include "logbook/contact/local_qso.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmo
{

// Contacts read from a chosen file, waiting for the operator's review. The ADIF preview also lists the
// fields its reader skipped; a backup has none.
struct FilePreview {
    QList<LocalQSO> contacts;
    QString fileName;
    QStringList ignoredFieldNames;
    qint64 moreIgnoredFieldCount = 0;
    quint64 generation = 0; // the request counter; a delivery of an older request is dropped

    void show(const ADIFImportPreview& preview, const QString& name)
    {
        contacts = preview.contacts;
        fileName = name;
        ignoredFieldNames = preview.ignoredFieldNames;
        moreIgnoredFieldCount = preview.moreIgnoredFieldCount;
    }
    void clear()
    {
        contacts.clear();
        fileName.clear();
        ignoredFieldNames.clear();
        moreIgnoredFieldCount = 0;
    }
};

} // namespace velmo
