#pragma once

#include <QWidget>
#include <cstdint>
#include <utility>

class QLabel;
class QProgressBar;

namespace velmo
{

class DigitalRecordingWorkbench;
class DisclosureGroup;

// A mode's raw symbol inspection: progress, status and the closed group of detail lines
// ("Raw FT8 symbol decisions — unverified", "Raw FT4 channel decisions — unverified").
template <typename Mode> class SymbolSection : public QWidget
{
  public:
    explicit SymbolSection(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QProgressBar* progress_;
    QLabel* status_;
    DisclosureGroup* group_;
    std::pair<std::int64_t, bool> shown_{-1, false};
};

} // namespace velmo
