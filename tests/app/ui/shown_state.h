// Everything a page shows and tells a screen reader, to hold a page kept across visits to a page built
// afresh.
#pragma once

#include <QStringList>

#include <memory>

class QWidget;

namespace velmo
{
class MainWindow;
class UserDefaults;
} // namespace velmo

namespace velmo::test
{

// A main window of 1400 × 1000, shown, once its logbook's first read has landed (fails the test otherwise).
std::unique_ptr<MainWindow> shownWindow(UserDefaults& defaults);

// One line per widget placed on `page` (shown, or a row kept hidden in its place away from the view): its
// class, name, spoken name, description, whether it is on, and the text or value it shows; sorted.
QStringList shownState(QWidget* page);

// Fails the calling test with the lines that differ when `kept` does not show what `fresh` shows.
void expectSameShownState(QWidget* kept, QWidget* fresh);

} // namespace velmo::test
