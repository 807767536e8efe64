#pragma once
// Saves a grab of a page when VELMO_SCREENSHOT_DIR names a folder.

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

namespace velmo::test
{

inline void screenshot(QWidget* page, const QString& name)
{
    const QByteArray folder = qgetenv("VELMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QCoreApplication::processEvents();
    // As tall as the page wants at its width, as the window's scroll area would show it.
    QLayout* layout = page->layout();
    const int height = layout && layout->hasHeightForWidth() ? layout->heightForWidth(page->width())
                                                             : page->sizeHint().height();
    page->resize(page->width(), std::max(height, page->minimumSizeHint().height()));
    QCoreApplication::processEvents();
    page->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

// The texts of the labels called `name` that the page would show (old cards awaiting deletion excluded).
inline QStringList shownTexts(QWidget* page, const QString& name)
{
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>(name)) {
        if (label->isVisibleTo(page))
            texts << label->text();
    }
    return texts;
}

template <typename T> T* shown(QWidget* page, const QString& name)
{
    for (T* widget : page->findChildren<T*>(name)) {
        if (widget->isVisibleTo(page))
            return widget;
    }
    return nullptr;
}

} // namespace velmo::test
