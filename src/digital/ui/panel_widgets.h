#pragma once

#include "support/ui/page_frame.h"

#include <QWidget>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace velmo
{

// A panel's header: its title (headline) on the left, its badge (small, bold, secondary) on the right.
QHBoxLayout* panelHeaderRow(const QString& title, const QString& badge);

// "200 Hz", "1 kHz" … "4 kHz" spread evenly under a waterfall of the receive band.
QWidget* frequencyAxis(QWidget* parent = nullptr);

// A margin-less column of 8-point spacing laid over `owner`.
QVBoxLayout* panelColumn(QWidget* owner);

// A text field of a fixed width, named by its placeholder; its text goes through support/ui/field_text.h.
QLineEdit* typedField(const QString& placeholder, int width, QWidget* parent = nullptr);

// A titled group whose content is shown only while it is open; closed at first. openChanged() lets an
// owner build the content only once it is shown.
class DisclosureGroup : public QWidget
{
    Q_OBJECT
  public:
    explicit DisclosureGroup(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QVBoxLayout* content() { return contentLayout_; }
    bool isOpen() const;
    void setOpen(bool open);

  signals:
    void openChanged(bool open);

  private:
    QToolButton* toggle_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
    bool open_ = false;
};

} // namespace velmo
