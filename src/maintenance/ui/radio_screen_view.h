#pragma once

#include <QImage>
#include <QWidget>

namespace velmo
{

// The radio's picture, fitted into the space offered at its own aspect ratio (at most 800 wide), drawn
// without smoothing on black inside a rounded rectangle; without a picture, the 5 : 3 placeholder.
class RadioScreenView : public QWidget
{
    Q_OBJECT
  public:
    explicit RadioScreenView(QWidget* parent = nullptr);

    void setImage(const QImage& image); // a null image shows the placeholder
    const QImage& image() const { return image_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRectF shownRect() const;

    QImage image_;
};

} // namespace velmo
