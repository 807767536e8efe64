#include "logbook/file/edited_fields.h"

namespace velmo
{

LocalQSO EditedFields::applied(const LocalQSO& stored, const LocalQSO& opened, const LocalQSOInput& form,
                               const LocalQSO& edited, bool preserveOriginalADIFMode)
{
    // The edited contact taken apart into every field it has: a field added to LocalQSO stops this from
    // compiling until the edit weighs it below. The id is the contact's own and never edited.
    const auto& [id, startedAt, callsign, frequencyHz, mode, sentReport, receivedReport, radioModel, notes,
                 originalADIFMode, originalADIFSubmode] = edited;
    LocalQSO result = stored;
    if (startedAt.toMSecsSinceEpoch() != opened.startedAt.toMSecsSinceEpoch())
        result.startedAt = startedAt;
    // Callsigns and reports are normalised both in the file and in `edited`, so texts compare as they are.
    if (callsign != opened.callsign)
        result.callsign = callsign;
    if (frequencyHz != opened.frequencyHz)
        result.frequencyHz = frequencyHz;
    const bool importedModeDropped = !preserveOriginalADIFMode && opened.mode == QSOMode::other &&
                                     (opened.originalADIFMode || opened.originalADIFSubmode);
    if (mode != opened.mode || importedModeDropped) {
        result.mode = mode;
        result.originalADIFMode = originalADIFMode;
        result.originalADIFSubmode = originalADIFSubmode;
    }
    if (sentReport != opened.sentReport)
        result.sentReport = sentReport;
    if (receivedReport != opened.receivedReport)
        result.receivedReport = receivedReport;
    // The radio note is judged as the form holds it, before its trim: one stored with spaces around it is
    // unchanged while the form leaves it be, and a character removed at either end is a change whatever
    // the trim would make of it.
    if (form.radioModel != opened.radioModel)
        result.radioModel = radioModel;
    if (!sameText(notes, opened.notes))
        result.notes = notes;
    return result;
}

} // namespace velmo
