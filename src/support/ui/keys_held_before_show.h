// The keys a window found held down when it showed. The X server repeats a key held down into whichever
// window has the focus, a new one included, and a key whose release never reached the server (a tool that
// ended between the two) repeats for good: an Escape so repeated would close a panel the moment it opened.
#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>

class QKeyEvent;

namespace velmo
{

class KeysHeldBeforeShow : public QObject
{
  public:
    explicit KeysHeldBeforeShow(QObject* owner);

    // Notes the keys held down now (the window shows); none off X.
    void noteHeldNow();
    // Whether `event`'s key has stayed down since the note: a press of it is the old one repeated.
    bool heldSinceShow(const QKeyEvent& event) const;

  private:
    // Keeps only the noted keys still down; the look stops once none is.
    void forgetReleased();

    std::array<std::uint8_t, 32> held_{};
    QTimer look_;
};

} // namespace velmo
