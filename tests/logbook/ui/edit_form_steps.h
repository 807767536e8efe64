#pragma once

// Steps the Logbook page's edit-form tests share: the stored contact of a call, Edit opened on it, and the
// shown control of a name.
#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_window_controller.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace velmo::logbook_test
{

inline LocalQSO storedContact(const QString& path, const QString& callsign)
{
    const auto loaded = LocalLogbookStore(path).load();
    if (const auto* contacts = std::get_if<QList<LocalQSO>>(&loaded))
        for (const LocalQSO& qso : *contacts)
            if (qso.callsign == callsign)
                return qso;
    ADD_FAILURE() << "no stored " << callsign.toStdString();
    return {};
}

inline void openEdit(LogbookWindowController& controller, const QString& callsign)
{
    for (const LocalQSO& qso : controller.state.logbookContacts)
        if (qso.callsign == callsign)
            controller.beginEditingLogbookContact(qso);
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller.state.editingQSOID.has_value());
}

// The first control of `page` named `name` that is shown (a closed form's controls may linger hidden).
template <typename T> T* shownChild(const QWidget* page, const char* name)
{
    for (T* found : page->findChildren<T*>(QString::fromLatin1(name)))
        if (found->isVisible())
            return found;
    ADD_FAILURE() << name;
    return nullptr;
}

} // namespace velmo::logbook_test
