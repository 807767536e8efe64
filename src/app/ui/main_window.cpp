#include "app/ui/main_window.h"

#include "app/ui/distributor_links.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_in_view.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/lay_out_ahead.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/version_label.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmo
{

namespace
{
constexpr int pageRole = Qt::UserRole;
constexpr int detailMaximumWidth = 900;
constexpr int timerIntervalMs = 3000;

// The pages under their section headings. A heading is no page: the arrow keys, Home and End step over it
// to the nearest page row in their direction, as over the headings of a list, instead of leaving no row
// selected (which shows the Station page under another section's name).
class PageList : public QTreeWidget
{
  public:
    // Runs `choice` now, or, while the list takes a key or a click, once it has taken it: the tree tells the
    // row it moved to (its focus event) after its selection changed, and a screen reader hears the row it
    // moved to before the page.
    void afterMove(std::function<void()> choice)
    {
        if (taking_ == 0)
            choice();
        else
            choice_ = std::move(choice);
    }

  protected:
    bool event(QEvent* event) override
    {
        return taking([&] { return QTreeWidget::event(event); });
    }
    bool viewportEvent(QEvent* event) override
    {
        return taking([&] { return QTreeWidget::viewportEvent(event); });
    }
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex to = QTreeWidget::moveCursor(action, modifiers);
        if (!to.isValid() || to.parent().isValid())
            return to;
        const bool upwards = action == MoveUp || action == MovePrevious || action == MovePageUp;
        const QModelIndex above = indexAbove(to);
        if (upwards && above.isValid() && above.parent().isValid())
            return above;
        return indexBelow(to);
    }

  private:
    template <typename Take> bool taking(Take take)
    {
        ++taking_;
        const bool taken = take();
        if (--taking_ == 0 && choice_)
            std::exchange(choice_, {})();
        return taken;
    }

    int taking_ = 0;
    std::function<void()> choice_;
};
} // namespace

MainWindow::MainWindow(UserDefaults& defaults, QWidget* parent)
    : QMainWindow(parent), model_(defaults), context_{model_, *this}
{
    setWindowTitle("Velmo Varovoz");
    setMinimumSize(920, 610);
    resize(1180, 760);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildSidebar());
    splitter->addWidget(buildDetail());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({225, 955});
    setCentralWidget(splitter);
    buildMenus();

    model_.installObjects();
    connect(&model_, &WindowModel::stateChanged, this, &MainWindow::refreshPage);
    connect(&model_, &WindowModel::showPageRequested, this, &MainWindow::showPage);

    // A Qt timer keeps firing while menus are open or views scroll.
    timer_.setInterval(timerIntervalMs);
    connect(&timer_, &QTimer::timeout, &model_, &WindowModel::timerFired);

    showPage(model_.shell.shownPage());
}

MainWindow::~MainWindow()
{
    if (page_)
        page_->disappeared();
    // Pages hold references into model_, which is gone before QWidget's destructor deletes the children: the
    // shown page and any left for a later deletion go now.
    const QList<Page*> pages = pageHost_->findChildren<Page*>(Qt::FindDirectChildrenOnly);
    for (Page* page : pages)
        delete page;
}

QWidget* MainWindow::buildSidebar()
{
    auto* list = new PageList;
    sidebar_ = list;
    sidebar_->setObjectName("sidebar");
    // Spoken when the sidebar takes the focus, on every page: it lists the pages.
    sidebar_->setAccessibleName(QStringLiteral("Pages"));
    sidebar_->setHeaderHidden(true);
    sidebar_->setRootIsDecorated(false);
    sidebar_->setIndentation(8);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setMinimumWidth(205);
    sidebar_->setFrameShape(QFrame::NoFrame);
    for (const SidebarSection& section : sidebarSections()) {
        auto* header = new QTreeWidgetItem(sidebar_, {section.title});
        header->setFlags(Qt::ItemIsEnabled);
        QFont font = header->font(0);
        font.setBold(true);
        header->setFont(0, font);
        for (const AppPage page : section.pages) {
            auto* item = new QTreeWidgetItem(header);
            item->setData(0, pageRole, static_cast<int>(page));
            item->setData(0, Qt::AccessibleTextRole, title(page));
            item->setSizeHint(0, QSize(0, 28));
            sidebar_->setItemWidget(item, 0, sidebarRow(page));
        }
        header->setExpanded(true);
    }
    connect(sidebar_, &QTreeWidget::itemSelectionChanged, this,
            [this, list] { list->afterMove([this] { sidebarSelectionChanged(); }); });
    return sidebar_;
}

QWidget* MainWindow::buildDetail()
{
    auto* column = new QWidget;
    column->setObjectName("detailColumn");
    column->setMaximumWidth(detailMaximumWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* appName = new QLabel("Velmo Varovoz");
    appName->setObjectName("appName");
    Style::largeTitle(appName);
    pageTitle_ = new QLabel;
    pageTitle_->setObjectName("pageTitle");
    Style::secondary(pageTitle_);
    titles->addWidget(appName);
    titles->addWidget(pageTitle_);
    header->addLayout(titles, 1);
    auto* version = new QLabel(versionLabel());
    version->setObjectName("versionLabel");
    Style::caption(version);
    Style::secondary(version);
    QFont digits = version->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamilies({"DejaVu Sans Mono", "monospace"});
    version->setFont(digits);
    header->addWidget(version, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(header);

    // Only the selected page exists, so the host holds one widget. A plain box layout passes the page's
    // height for the column width through, which wrapped text needs.
    pageHost_ = new QWidget;
    pageHost_->setObjectName("pageHost");
    pageHostLayout_ = new QVBoxLayout(pageHost_);
    pageHostLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageHost_);
    layout->addSpacing(16);
    layout->addStretch(1);

    auto* footer = new QHBoxLayout;
    auto* community = new QLabel("Independent community software");
    auto* snapshot = new QLabel("One-shot read-only CAT snapshot");
    for (QLabel* label : {community, snapshot}) {
        Style::caption(label);
        Style::secondary(label);
    }
    footer->addWidget(community);
    footer->addStretch(1);
    footer->addWidget(snapshot);
    layout->addLayout(footer);

    auto* holder = new QWidget;
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Without an alignment a widget narrower than its cell sits at the leading edge.
    holderLayout->addWidget(column);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("detailScroll");
    // A Tab stop, and where the focus goes when a page's own button switched pages: it shows the focus.
    showFocusFrame(scroll);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(holder);
    detailScroll_ = scroll;
    return scroll;
}

QList<QKeySequence> MainWindow::quitKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (keys.isEmpty())
        keys = {QKeySequence(Qt::CTRL | Qt::Key_Q)};
    return keys;
}

QList<QKeySequence> MainWindow::closeKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape)};
    keys << QKeySequence::keyBindings(QKeySequence::Close);
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        keys << QKeySequence(Qt::CTRL | Qt::Key_W);
    return keys;
}

void MainWindow::buildMenus()
{
    auto* file = menuBar()->addMenu("&File");
    file->addAction("&New Window", QKeySequence::New, this, &MainWindow::newWindowRequested);
    file->addAction("&Settings…", QKeySequence::Preferences, this, &MainWindow::settingsRequested);
    file->addSeparator();
    file->addAction("&Close Window", QKeySequence::Close, this, &QWidget::close);
    QAction* quit = file->addAction("&Quit", this, &MainWindow::quitRequested);
    quit->setShortcuts(quitKeys());
    auto* help = menuBar()->addMenu("&Help");
    help->addAction("Velmo downloads", this, [] { DistributorLinks::open(DistributorLinks::downloads()); });
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        timer_.start();
        // After the first paint, once the logbook is loaded.
        QTimer::singleShot(0, this, &MainWindow::buildPagesAhead);
    }
    model_.windowAppeared();
}

void MainWindow::showPage(AppPage page)
{
    for (int s = 0; s < sidebar_->topLevelItemCount(); ++s) {
        QTreeWidgetItem* section = sidebar_->topLevelItem(s);
        for (int i = 0; i < section->childCount(); ++i) {
            if (section->child(i)->data(0, pageRole).toInt() != static_cast<int>(page))
                continue;
            if (sidebar_->hasFocus()) {
                sidebar_->setCurrentItem(section->child(i));
                return;
            }
            // Switched from elsewhere (a page's own button): the sidebar's current row changes quietly, or
            // the tree tells a screen reader its row took the focus, after the focus has landed on the page.
            {
                const QSignalBlocker quiet(sidebar_->selectionModel());
                sidebar_->setCurrentItem(section->child(i));
            }
            sidebar_->viewport()->update();
            sidebarSelectionChanged();
            return;
        }
    }
}

void MainWindow::selectRadioModel(const QString& modelID)
{
    model_.selectRadioModel(modelID);
}

void MainWindow::refreshPage()
{
    if (page_)
        page_->refresh();
    syncFrameDescription();
}

void MainWindow::sidebarSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = sidebar_->selectedItems();
    if (selected.isEmpty())
        model_.shell.page.reset();
    else
        model_.shell.page = static_cast<AppPage>(selected.first()->data(0, pageRole).toInt());
    installPage();
}

void MainWindow::installPage()
{
    const AppPage wanted = model_.shell.shownPage();
    pageTitle_->setText(title(wanted));
    // Tab stops on the scrolling frame of the page too: it is spoken as the page.
    syncAccessibleName(detailScroll_, title(wanted));
    if (page_ && shownPage_ == wanted)
        return;
    // A control of the page that switched pages (Open CAT Connection, Find in Logbook) leaves the focus on
    // the new page's frame, spoken as its title: not on the sidebar, not nowhere. The old page keeps it
    // meanwhile (hidden, it would hand it down the Tab chain), so it moves once, when the new page has said
    // what it shows.
    std::optional<FocusHold> hold;
    if (page_ && focusedIn(page_) != nullptr)
        hold.emplace(page_);
    if (page_) {
        page_->leave();
        page_->hide();
    }
    // Every page is kept once built: shown again, it draws the state as it is now.
    page_ = builtPage(wanted);
    page_->show();
    // Shown, the page is first squeezed into the height of the one it replaces: it takes its own before it
    // is drawn, or a list following the view would show rows for that moment only.
    layOutNow(page_);
    page_->appeared();
    page_->refresh();
    shownPage_ = wanted;
    syncFrameDescription();
    if (hold)
        giveFocus({detailScroll_});
}

Page* MainWindow::builtPage(AppPage page, bool layOut)
{
    if (const auto built = pages_.find(page); built != pages_.end())
        return built->second;
    // Built in a window of its own, not shown: drawn as it is, heard by no one; then placed hidden, laid out
    // at the width its show will give it, so a first visit only shows it.
    Page* made = makePage(page, context_, nullptr);
    made->setObjectName("page");
    made->setParent(pageHost_);
    made->hide();
    pageHostLayout_->addWidget(made);
    if (layOut)
        layOutAhead(made);
    pages_[page] = made;
    return made;
}

void MainWindow::buildPagesAhead()
{
    // One page a turn, the Logbook's and the DX Cluster's first, so the window answers between them and
    // even the first switch to a page only shows it.
    std::vector<AppPage> order{AppPage::logbook, AppPage::dx};
    for (const AppPage page : allAppPages())
        order.push_back(page);
    for (const AppPage page : order) {
        if (pages_.contains(page))
            continue;
        Page* made = builtPage(page, false);
        // Its layout on a turn of its own: on a loaded machine a key waits for the turn under way, and the
        // build and the layout of the heaviest pages each take as long as the other.
        QTimer::singleShot(0, made, [this, made] {
            layOutAhead(made);
            QTimer::singleShot(0, this, &MainWindow::buildPagesAhead);
        });
        return;
    }
}

void MainWindow::syncFrameDescription()
{
    // The frame speaks what the page says of itself (a look-up's outcome), current when the focus arrives.
    if (page_)
        syncAccessibleDescription(detailScroll_, page_->accessibleDescription());
}

} // namespace velmo
