// A button's title while its work runs ("Checking…"), shown once the work has run for a moment. A screen
// reader reads a control's new name when it gets to the change: a title turned and turned back within an
// instant is heard as the old title told twice, a change of nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class QAbstractButton;

namespace velmo
{

class WorkTitle : public QObject
{
  public:
    // How long work runs before its title shows.
    static constexpr std::chrono::milliseconds delay{400};

    // `button` shows `idle` now; the object belongs to it.
    WorkTitle(QAbstractButton* button, QString idle, QString working);

    // The work started or ended: the working title shows once it has run for `delay`, the idle one at once.
    void setWorking(bool working);

  private:
    void show(const QString& title);

    QAbstractButton* button_;
    QString idle_;
    QString working_;
    QTimer due_;
};

} // namespace velmo
