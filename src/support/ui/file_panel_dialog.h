// One file panel: the toolkit's file dialog, made to wait on no disk on the window's thread where the program
// can help it, and to take no key held down since before it showed.
#pragma once

#include <QFileDialog>

#include <array>
#include <chrono>
#include <optional>

class QLabel;

namespace velmo
{

// What a panel says in its note line (and to a screen reader, as the panel's and its name field's
// description) when a folder or a chosen path does not answer.
enum class FilePanelNote {
    startFolderSilent, // the folder of the file chosen last: the panel opened in the home folder instead
    chosenPathWaiting, // the path chosen: the panel waits for its disk (withdrawn once it answers)
    nameHoldsNul, // the name typed or pasted holds a NUL, which no file name holds (withdrawn at a change)
};
QString noteText(FilePanelNote note, const QString& path);

class FilePanelDialog : public QFileDialog
{
  public:
    // How long a look at the start folder is waited for before it counts as not answering; a chosen path
    // that has not answered by then is said to be waited for.
    static constexpr std::chrono::milliseconds lookBound{500};

    // A panel over `owner` showing `folder`, a folder that answered (the toolkit looks at it on the window's
    // thread as it opens).
    FilePanelDialog(QWidget* owner, const QString& title, const QString& folder);
    ~FilePanelDialog() override;

    // The path the panel was answered with, once accepted.
    const std::optional<QString>& chosen() const { return chosen_; }
    // Says `note` in the panel, of `path`, after the other note it says; an empty path withdraws it.
    void say(FilePanelNote note, const QString& path);

    // The chosen path is looked at off the window's thread, the window answering meanwhile (Cancel and Quit
    // included) however long its disk takes; a name holding a NUL is refused, said in the panel; only a name
    // the toolkit treats in its own way (several names,
    // "..", a network path) and a question only it asks (replace a file, a file not found) go to its own
    // accept, once the disk has answered.
    void accept() override;

  private:
    void look(const QString& path, bool suffixAdded);
    void looked(const QString& path, bool suffixAdded, bool exists, bool folder);
    void finish(const QString& path);

    std::optional<QString> chosen_;
    // The look at a chosen path under way: its number (a later one replaces it), and whether it is told.
    quint64 looks_ = 0;
    bool looking_ = false;
    QLabel* note_ = nullptr;
    std::array<QString, 3> notes_; // by FilePanelNote
};

} // namespace velmo
