#pragma once
// The main window's frame around a page, as the application builds it: a sidebar of the 13 pages beside a
// scrolled page column of at most 900 px with the window's header and footer, in a window of the
// application's first size. Built here from the same parts, so the page benchmark stands where the page
// stands without linking the application.

#include "support/app_page.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo::bench
{

inline QWidget* sidebar()
{
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setIndentation(8);
    tree->setMinimumWidth(205);
    tree->setFrameShape(QFrame::NoFrame);
    for (const SidebarSection& section : sidebarSections()) {
        auto* header = new QTreeWidgetItem(tree, {section.title});
        for (const AppPage page : section.pages) {
            auto* item = new QTreeWidgetItem(header);
            item->setSizeHint(0, QSize(0, 28));
            tree->setItemWidget(item, 0, sidebarRow(page));
        }
        header->setExpanded(true);
    }
    return tree;
}

// The window around `page`; `scroll` is set to the page column's scrolled view.
inline QMainWindow* windowAround(QWidget* page, QScrollArea** scroll)
{
    auto* window = new QMainWindow;
    window->setMinimumSize(920, 610);
    window->resize(1180, 760);
    window->menuBar()->addMenu("&File");
    window->menuBar()->addMenu("&Help");

    auto* column = new QWidget;
    column->setMaximumWidth(900);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* appName = new QLabel("Velmo Varovoz");
    Style::largeTitle(appName);
    auto* pageTitle = new QLabel(title(AppPage::dx));
    Style::secondary(pageTitle);
    titles->addWidget(appName);
    titles->addWidget(pageTitle);
    header->addLayout(titles, 1);
    auto* version = new QLabel("v0.1.0  \u00b7  Build 1");
    Style::caption(version);
    header->addWidget(version, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(header);
    auto* pageHost = new QWidget;
    auto* hostLayout = new QVBoxLayout(pageHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(page);
    layout->addWidget(pageHost);
    layout->addSpacing(16);
    layout->addStretch(1);
    auto* footer = new QHBoxLayout;
    for (const char* text : {"Independent community software", "One-shot read-only CAT snapshot"}) {
        auto* label = new QLabel(text);
        Style::caption(label);
        Style::secondary(label);
        footer->addWidget(label);
        if (footer->count() == 1)
            footer->addStretch(1);
    }
    layout->addLayout(footer);

    auto* holder = new QWidget;
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(column);
    *scroll = new QScrollArea;
    (*scroll)->setWidgetResizable(true);
    (*scroll)->setFrameShape(QFrame::NoFrame);
    (*scroll)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (*scroll)->setWidget(holder);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(sidebar());
    splitter->addWidget(*scroll);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({225, 955});
    window->setCentralWidget(splitter);
    return window;
}

} // namespace velmo::bench
