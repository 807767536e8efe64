#pragma once

#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/file/local_logbook_store.h"

#include <QString>
#include <optional>

namespace velmo
{

// The background halves of the two preview actions: read a file the operator chose and check it. A chosen
// item that is not a regular file (a FIFO, a folder, a device) is refused at once, never waited on, and a
// file over the limit is refused before it is read, with the sentence its reader gives for one.
namespace LogbookFileReads
{
// Either a preview or the status sentence of the failure.
struct ADIFRead {
    std::optional<ADIFImportPreview> preview;
    QString failure;
};
ADIFRead readADIFPreview(const QString& path, ADIFExportFormat format);

// The backup's contacts, or the status sentence of its refusal, which names the chosen backup; a refused
// contact is named by its number in the file and its field.
using BackupRead = std::variant<QList<LocalQSO>, QString>;
// Nothing when the file could not be read; otherwise the backup reader's answer.
std::optional<BackupRead> readBackupPreview(const QString& path);
// The sentence of a backup the reader refuses for `error`, naming it by `name` (its file name as a sentence
// shows it): the logbook's own sentences name the operator's logbook.
QString backupRefusal(LocalLogbookError error, const QString& name);
} // namespace LogbookFileReads

} // namespace velmo
