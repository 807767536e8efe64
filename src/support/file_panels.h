#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace velmo
{

// What an open or save panel shows. nameFilters use the "Description (*.ext)" form; the first is
// the one selected.
struct FilePanelRequest {
    QString title;
    QStringList nameFilters;
    QString directory;     // empty: the panel's own choice
    QString suggestedName; // save panels only
    // The control pressed for the question: the panel asks over that control's window, whichever window is
    // active. PressAction fills it in with the control of its press.
    QPointer<const QObject> control;
};

// The file panels the pages ask for a path. Panels are not modal: the answer (a path, or nothing
// when the operator cancels) arrives later on the GUI thread, and only while `context` is alive. Every
// request is answered once: a question asked while another panel asks over the same window waits its turn.
class FilePanels
{
  public:
    using Completion = std::function<void(std::optional<QString> path)>;

    virtual ~FilePanels() = default;
    virtual void open(const FilePanelRequest& request, QObject* context, Completion done) = 0;
    virtual void save(const FilePanelRequest& request, QObject* context, Completion done) = 0;

    // The installed panels; the application installs the dialog-backed ones, tests a fake. With
    // none installed every request is answered with nothing.
    static FilePanels& current();
    static void install(std::shared_ptr<FilePanels> panels);
};

} // namespace velmo
