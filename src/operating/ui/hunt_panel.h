// The DX hunt panel of the FT8 / FT4 page: the CQ callers of the current decoded cycles ranked against the
// logbook, with the hunt options; choosing one hands it to the reply planner.
#pragma once

#include "operating/digital_hunt_planner.h"
#include "support/ui/page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace velmo
{

class DigitalOperatingController;

class HuntPanel : public Page
{
    Q_OBJECT
  public:
    static constexpr int maximumRows = 20;

    explicit HuntPanel(DigitalOperatingController& operating, QWidget* parent = nullptr);

    static QString countSentence(qsizetype candidates);

  protected:
    void redraw() override;

  private:
    QWidget* makeRow(const DigitalHuntPlanner::Candidate& candidate);
    void optionsEdited();

    DigitalOperatingController& operating_;
    QCheckBox* onlyUnworked_;
    QCheckBox* repeatedOnly_;
    QLineEdit* prefixes_;
    QLineEdit* dial_;
    QLabel* dialWarning_;
    QLabel* logbookReading_;
    QLabel* count_;
    QWidget* rowsBox_;
    QVBoxLayout* rows_;
    QLabel* more_;
    QLabel* none_;
    QList<DigitalHuntPlanner::Candidate> shown_;
    bool built_ = false;
};

} // namespace velmo
