#pragma once

#include "support/ui/page.h"
#include "support/user_defaults.h"

class QLabel;

namespace velmo
{

// How far the application has been tried, what it sends to a radio, what the selected model allows,
// and where the distributor's documents are.
class HelpPage : public Page
{
    Q_OBJECT
  public:
    explicit HelpPage(const UserDefaults& defaults, QWidget* parent = nullptr);

    // "<catalogue id> CAT availability: <title>. <explanation>"
    static QString availabilitySentence(const QString& storedModelID);

  protected:
    void redraw() override;

  private:
    const UserDefaults& defaults_;
    QLabel* availability_;
};

} // namespace velmo
