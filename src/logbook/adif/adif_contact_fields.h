#pragma once

#include "logbook/adif/adif_import.h"
#include "logbook/contact/local_qso.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace velmo
{

// One field of a record: its name as in ADI, and its value.
using ADIFField = std::pair<QString, QString>;

// A contact's mode and radio note as record fields, written and read by one set of rules, so that whatever
// the logbook holds comes back from its own export as every way in takes it: as stored, for every value this
// program stores. ADIF's fields (MODE and SUBMODE, or the application field for Other; MY_RIG) are written as
// they always were. Where a reader would make something else of them (an empty imported mode, one the
// logbook names itself, one beside a mode of the logbook's own, a submode without a mode), the record also
// carries this program's own fields with the values as stored. A reader takes those values as it takes any
// (ContactFields::normalised), so an imported mode in lower case or with spaces, or a radio note with spaces
// at its ends, which only an earlier build let in, comes back trimmed and upper-cased as its field says, as
// the backup restore gives it.
//
// Those own fields refine ADIF's, never override them: a reader takes the stored mode only where the record's
// MODE and SUBMODE read as what this program writes for that stored mode, and the stored radio note only
// where it trims to what MY_RIG trims to. A conflicting own field, a repeated one, or one no contact could
// hold, is not used, never refuses the record, and is listed among the fields the reader ignored.
namespace ADIFContactFields
{
struct Mode {
    QSOMode mode = QSOMode::other;
    std::optional<QString> originalMode;
    std::optional<QString> originalSubmode;

    bool operator==(const Mode&) const = default;
};

// ADIF's mode fields of the contact, in record order.
QList<ADIFField> modeFields(const LocalQSO& contact);
// The fields of this program's own that the contact needs, written after all others; usually none.
QList<ADIFField> storedFields(const LocalQSO& contact);

// One of the fields holding a contact's values as stored (not the mark for Other).
bool isStoredField(const QString& name);
// A stored field or the mark for Other: a bad value in one, a repeated one included, is ignored, never
// refusing the record.
bool isOwnField(const QString& name);
// Stands for an own field's value this program could never have written (in ADI, one beyond ASCII).
QString unusableValue();

struct Reading {
    std::optional<Mode> mode; // nothing when the record gives none
    QString radioModel;
    QStringList unusedOwnFields; // this program's own fields present but not taken
};
// The mode and radio note a record's fields give.
Reading read(const ADIFRecordFields& fields);
} // namespace ADIFContactFields

} // namespace velmo
