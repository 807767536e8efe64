#pragma once

#include <QPushButton>
#include <functional>

namespace velmo
{

// A push button whose accessible name differs from its short visible title. Rows that are redrawn
// call configure(); a click always runs the action of the latest update.
class AccessibleActionButton : public QPushButton
{
    Q_OBJECT
  public:
    AccessibleActionButton(const QString& title, const QString& accessibilityLabel, bool enabled,
                           std::function<void()> action, QWidget* parent = nullptr);

    void configure(const QString& title, const QString& accessibilityLabel, bool enabled,
                   std::function<void()> action);

  private:
    std::function<void()> action_;
};

} // namespace velmo
