#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

namespace velmo
{

// A label of wrapped text that lays its text out once per width. Qt's label lays its text out anew at every
// height asked for a width, and a layout asks at every show, move and resize of anything near it: a page of
// rows with long notes spent most of its show there. The heights are kept for the text, font and settings
// they were measured with, so they are always the ones the label itself gives.
class WrappingLabel : public QLabel
{
  public:
    explicit WrappingLabel(QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* event) override;

  private:
    // What the text's layout depends on besides the width.
    struct Measured {
        QString text;
        QFont font;
        Qt::TextFormat format = Qt::AutoText;
        Qt::Alignment alignment;
        Qt::TextInteractionFlags interaction;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        bool wrap = false;
        bool operator==(const Measured&) const = default;
    };
    Measured current() const;
    void forget() const;

    // Layouts ask for several widths in turn (the row's own, and the widths its size hints come to): the
    // last sixteen are kept.
    struct Height {
        int width = -1;
        int height = 0;
    };
    mutable Measured measured_;
    mutable std::array<Height, 16> heights_{};
    mutable std::size_t next_ = 0;
};

} // namespace velmo
