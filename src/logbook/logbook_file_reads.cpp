/*
 * Reads a file chosen for a preview and turns it into either checked contacts or a localized
 * refusal sentence. The file is first read through readChosenFile under a byte limit. ADIF bytes
 * then go to the ADI or ADX importer according to the format, and backup bytes go to
 * LocalLogbookStore::previewBackup. Backup refusals name the chosen file's name through
 * backupRefusal.
 */
#include "logbook/logbook_file_reads.h"

#include "logbook/adif/adx_import.h"
#include "support/app_localization.h"
#include "support/chosen_file.h"
#include "support/isolated_text.h"

#include <QFileInfo>

namespace velmo
{

namespace
{
template <typename Error> QString failureSentence(const QString& raw, const Error& error)
{
    // An invalid record is told with its record number and detail; any other kind uses the error's
    // own localized message.
    return error.kind == Error::Kind::invalidRecord
               ? AppLocalization::importRecordError(raw, error.recordNumber, error.detail)
               : AppLocalization::message(message(error));
}

template <typename Error, typename Result>
LogbookFileReads::ADIFRead outcome(const QString& raw, Result parsed)
{
    // The parsed preview is moved into the result; otherwise the Error alternative is turned into
    // its sentence.
    if (auto* preview = std::get_if<ADIFImportPreview>(&parsed))
        return {std::move(*preview), {}};
    return {std::nullopt, failureSentence(raw, std::get<Error>(parsed))};
}
} // namespace

LogbookFileReads::ADIFRead LogbookFileReads::readADIFPreview(const QString& path, ADIFExportFormat format)
{
    const QString raw = ADIFExportFormats::rawValue(format);
    const bool adx = format == ADIFExportFormat::adx;
    const auto read =
        readChosenFile(path, std::min(ADILogbookImporter::maximumBytes, ADXLogbookImporter::maximumBytes));
    if (const auto* failure = std::get_if<ChosenFileFailure>(&read)) {
        // An oversized file gets the matching importer's own tooLarge sentence; any other read
        // failure gets the generic "Could not read" sentence.
        if (failure->error == ChosenFileError::tooLarge)
            return {std::nullopt, adx ? failureSentence(raw, ADXImportError{ADXImportError::Kind::tooLarge})
                                      : failureSentence(raw, ADIImportError{ADIImportError::Kind::tooLarge})};
        return {std::nullopt,
                AppLocalization::message(QStringLiteral("Could not read %@ file. No contacts were imported."),
                                         {raw})};
    }
    const QByteArray& bytes = std::get<QByteArray>(read);
    if (adx)
        return outcome<ADXImportError>(raw, ADXLogbookImporter::parse(bytes));
    return outcome<ADIImportError>(raw, ADILogbookImporter::parse(bytes));
}

std::optional<LogbookFileReads::BackupRead> LogbookFileReads::readBackupPreview(const QString& path)
{
    // Every refusal names the chosen backup, never the operator's own logbook.
    const QString name = isolatedText(QFileInfo(path).fileName());
    const auto read = readChosenFile(path, LocalLogbookStore::maximumBytes);
    if (const auto* failure = std::get_if<ChosenFileFailure>(&read)) {
        if (failure->error == ChosenFileError::tooLarge)
            return backupRefusal(LocalLogbookError::tooLarge, name);
        // Other read failures return nothing, and the controller then says its own could-not-read
        // sentence.
        return std::nullopt;
    }
    std::optional<RefusedContact> refused;
    auto checked = LocalLogbookStore::previewBackup(std::get<QByteArray>(read), &refused);
    if (auto* contacts = std::get_if<QList<LocalQSO>>(&checked))
        return std::move(*contacts);
    // A refused contact is named by its number in the file and its edited field name.
    if (refused)
        return AppLocalization::message(
            QStringLiteral(
                "The JSON backup %@ is invalid: contact %ld, in its %@. No contacts were imported."),
            {name, refused->number, ContactFieldRules::editedName(refused->field)});
    return backupRefusal(std::get<LocalLogbookError>(checked), name);
}

QString LogbookFileReads::backupRefusal(LocalLogbookError error, const QString& name)
{
    // The reader gives these three; any other is told as an invalid backup too.
    if (error == LocalLogbookError::tooLarge)
        return AppLocalization::message(
            QStringLiteral("The JSON backup %@ exceeds 10 MB. No contacts were imported."), {name});
    if (error == LocalLogbookError::unsupportedVersion)
        return AppLocalization::message(
            QStringLiteral(
                "The JSON backup %@ has an unsupported format version. No contacts were imported."),
            {name});
    return AppLocalization::message(
        QStringLiteral("The JSON backup %@ is invalid. No contacts were imported."), {name});
}

} // namespace velmo
