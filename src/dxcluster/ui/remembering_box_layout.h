// A vertical box layout that remembers its height for the last few widths until it is invalidated.
#pragma once

#include <QVBoxLayout>
#include <array>

namespace velmo
{

// The window's layout asks a spot row for its height at several widths on every redraw (each size hint
// above it is taken at its own preferred width), and a plain box layout keeps only the last width, so each
// unchanged row shaped its wrapped text again several times per redraw. Every change that can alter the
// answer invalidates the layout, as it does Qt's own per-item caches.
class RememberingBoxLayout : public QVBoxLayout
{
  public:
    using QVBoxLayout::QVBoxLayout;

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void invalidate() override;

  private:
    struct Heights {
        int width = -1;
        int height = 0;
        int minimumHeight = 0;
    };
    const Heights& heightsFor(int width) const;

    mutable std::array<Heights, 4> remembered_;
    mutable std::size_t next_ = 0;
};

} // namespace velmo
