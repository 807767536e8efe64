#pragma once

#include "app/ui/page_table.h"
#include "app/window_model.h"
#include "support/window_actions.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <map>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmo
{

// One main window: sidebar, header, the selected page, footer, and the window-level handlers.
class MainWindow : public QMainWindow, public WindowActions
{
    Q_OBJECT
  public:
    // The keys of Quit: the desktop theme's, else Ctrl+Q (as with no desktop at all). Every window of the
    // program takes them.
    static QList<QKeySequence> quitKeys();
    // The keys that close a secondary window (the Settings window): Escape and the platform's Close keys,
    // Ctrl+W among them also with no desktop theme.
    static QList<QKeySequence> closeKeys();

    explicit MainWindow(UserDefaults& defaults = UserDefaults::standard(), QWidget* parent = nullptr);
    ~MainWindow() override;

    WindowModel& model() { return model_; }
    Page* currentPage() const { return page_; }

    void showPage(AppPage page) override;
    void selectRadioModel(const QString& modelID) override;
    void refreshPage() override;

  signals:
    // Menu commands that belong to the application rather than to one window.
    void newWindowRequested();
    void settingsRequested();
    // Quit: every window of the program.
    void quitRequested();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* buildSidebar();
    QWidget* buildDetail();
    void buildMenus();
    void sidebarSelectionChanged();
    void installPage();
    // The page kept for `page`, built now if it is not yet (and laid out ahead unless `layOut` is false).
    Page* builtPage(AppPage page, bool layOut = true);
    // Builds the pages not built yet, hidden, one per turn of the event loop and its layout on the next.
    void buildPagesAhead();
    void syncFrameDescription();

    WindowModel model_;
    PageContext context_;
    QTreeWidget* sidebar_ = nullptr;
    QLabel* pageTitle_ = nullptr;
    QScrollArea* detailScroll_ = nullptr; // the page's scrolling frame, a Tab stop spoken as the page
    QWidget* pageHost_ = nullptr;
    QVBoxLayout* pageHostLayout_ = nullptr;
    Page* page_ = nullptr;
    // Every page built so far, kept hidden in the page host while another shows.
    std::map<AppPage, Page*> pages_;
    std::optional<AppPage> shownPage_;
    QTimer timer_;
    bool appeared_ = false;
};

} // namespace velmo
