// Radio Screen: the X6100's address, the live view of its display, and Copy / Save PNG of the frame.
#pragma once

#include "support/chosen_file_save.h"
#include "support/ui/page.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo
{

class RadioScreenView;
class UserDefaults;
class WorkTitle;
struct RadioScreenWindowState;

class RadioScreenPage : public Page
{
    Q_OBJECT
  public:
    RadioScreenPage(UserDefaults& defaults, RadioScreenWindowState& state, QWidget* parent = nullptr);

    void disappeared() override;

    void toggleLiveView();
    void copyImage();
    void saveRadioScreenPNG();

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
    ChosenFileSave pngSave_{this};
    QLabel* status_;
    QLabel* saveStatus_;
    QLabel* frameDetail_;
    RadioScreenView* view_;
};

} // namespace velmo
