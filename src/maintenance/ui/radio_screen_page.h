// Radio Screen: the X6100's address, the live view of its display, and Copy / Save PNG of the frame.
#pragma once

#include "maintenance/screen/radio_screen_window.h"
#include "support/press_action.h"
#include "support/ui/outcome_on_press.h"
#include "support/ui/page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo
{

class RadioScreenView;
class UserDefaults;
class WorkTitle;

class RadioScreenPage : public Page
{
    Q_OBJECT
  public:
    RadioScreenPage(UserDefaults& defaults, RadioScreenWindowState& state, QWidget* parent = nullptr);

    void disappeared() override;

    void toggleLiveView();
    void copyImage();
    // Save PNG… pressed on `control`: the panel, then the write; a press while one is under way is told so.
    void saveRadioScreenPNG(const QObject* control = nullptr);
    const PressAction& pngSave() const { return pngSave_; }

  protected:
    void redraw() override;

  private:
    void addressEdited(const QString& text);
    // What the stream shows: its state, its last frame and the save line.
    void refreshStream();

    UserDefaults& defaults_;
    RadioScreenWindowState& state_;
    QLineEdit* address_;
    QPushButton* startStop_;
    QPushButton* copy_;
    QPushButton* save_;
    WorkTitle* saveTitle_;
    PressAction pngSave_{this, RadioScreenSaving::stillUnderWaySentence};
    // A save pressed while the last one is under way is told so on the button.
    OutcomeOnPress saveOutcome_;
    QLabel* status_;
    QLabel* saveStatus_;
    QLabel* frameDetail_;
    RadioScreenView* view_;
};

} // namespace velmo
