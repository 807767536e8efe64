#pragma once

#include "logbook/contact/local_qso.h"

namespace velmo
{

// An edit form is filled from one version of a contact; by the time it is saved another window or process
// may have changed the contact. A save replaces only the fields the form changed, in what is stored now.
namespace EditedFields
{

// `stored` with every field that `edited` changes against `opened` taken from `edited`.
// `opened`: the contact the form was filled from. `form`: the form's values as typed. `edited`: the form's
// contact as the file would hold it, built against `stored`. The mode goes with the imported ADIF mode it
// carries: the form changes them by choosing another mode or, on a contact of mode Other, by not keeping the
// imported one.
LocalQSO applied(const LocalQSO& stored, const LocalQSO& opened, const LocalQSOInput& form,
                 const LocalQSO& edited, bool preserveOriginalADIFMode);

} // namespace EditedFields

} // namespace velmo
