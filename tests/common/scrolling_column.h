#pragma once
// A window of 500 × 400 px scrolling one column, the shape of a page, for tests of what a scroll does to the
// focus and to the rows shown.

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace velmo::test
{

struct ScrollingColumn {
    explicit ScrollingColumn(QWidget& window)
    {
        window.resize(500, 400);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        outer->addWidget(area);
        auto* content = new QWidget;
        column = new QVBoxLayout(content);
        area->setWidget(content);
    }

    QScrollArea* area;
    QVBoxLayout* column;
};

} // namespace velmo::test
