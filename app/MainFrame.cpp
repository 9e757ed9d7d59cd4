#include "MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <iterator>

#include "CommandIds.h"
#include "CommandStrings.h"
#include "IconArt.h"
#include "MessagePaneLabel.h"
#include "platform/desktop/KeyboardLocks.h"
#include "view/UiPrompts.h"
#include "view/VarkelView.h"

namespace {
// Qt tells nothing when a lock key changes: the CAP, NUM and SCRL panes read the locks
// this often.
constexpr int kIndicatorPollMs = 250;
// Room around an indicator's text, beyond the text's own width: the sunken frame and air.
constexpr int kIndicatorPaddingPx = 8;
// A recent file's menu text is cut to about this many characters; its folder's first few
// characters stay, however long the file's name.
constexpr int kRecentFileShownChars = 60;
constexpr int kRecentFileMinFolderChars = 3;
const char* const kCommandProperty = "varkelCommandId";
}  // namespace

CMainFrame::CMainFrame(CVarkelView* pView, UiPrompts& prompts, QWidget* pParent)
    : QMainWindow(pParent), m_pView(pView), m_prompts(prompts) {
    setCentralWidget(m_pView);
    setWindowIcon(ApplicationIcon());
    CreateCommands();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    SetDocumentTitle(QStringLiteral("Untitled"));

    connect(m_pView, &CVarkelView::commandStateChanged, this, &CMainFrame::UpdateCommandUI);
    connect(m_pView, &CVarkelView::runStatusChanged, this, [this](const QString& message) {
        m_strRunMessage = message;
        UpdateMessagePane();
    });
    connect(m_pView, &CVarkelView::runAlertChanged, this, [this](const QString& alert) {
        m_strRunAlert = alert;
        UpdateMessagePane();
    });
    connect(m_pView, &CVarkelView::sampleReadoutChanged, this, [this](const QString& text) {
        m_strReadout = text;
        UpdateMessagePane();
    });
    setAcceptDrops(true);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    // The view dies with the frame's children, after this frame's members: no signal of its
    // may reach them any more.
    disconnect(m_pView, nullptr, this, nullptr);
}

std::vector<CMainFrame::Command> CMainFrame::CommandTable() {
    using Keys = QList<QKeySequence>;
    // The application's commands reach it through appCommand; the view's and the frame's own
    // are called here.
    const auto app = [this](int id) { return [this, id] { emit appCommand(id); }; };
    // The live run owns the charts, and its data file is not a finished document yet.
    const auto idle = [this] { return !m_pView->IsMeasuring(); };
    std::vector<Command> table = {
        {ID_FILE_OPEN, "&Open...", Keys{QKeySequence(Qt::CTRL | Qt::Key_O)}, app(ID_FILE_OPEN),
         idle},
        {ID_FILE_SAVE, "&Save", Keys{QKeySequence(Qt::CTRL | Qt::Key_S)}, app(ID_FILE_SAVE), idle},
        {ID_FILE_SAVE_AS, "Save &As...", {}, app(ID_FILE_SAVE_AS), idle},
        {ID_FILE_EXPORT_IMAGE, "&Export Chart Image...", {}, app(ID_FILE_EXPORT_IMAGE)},
        {ID_FILE_SAVEDATA, "&Save data", {}, [this] { m_pView->OnFileSaveData(); }},
        {ID_APP_EXIT, "E&xit", {}, [this] { close(); }},
        {ID_MEASUREMENT_START,
         "Start",
         {},
         [this] { m_pView->OnMeasurementStart(); },
         [this] { return m_pView->IsStartEnabled(); }},
        {ID_MEASUREMENT_STOP,
         "Stop",
         {},
         [this] { m_pView->OnMeasurementStop(); },
         [this] { return m_pView->IsStopEnabled(); }},
        {ID_MEASUREMENT_MQTT, "&MQTT Broker...", {}, app(ID_MEASUREMENT_MQTT)},
        {ID_MEASUREMENT_MARK_EVENT, "&Mark Event...", Keys{QKeySequence(Qt::CTRL | Qt::Key_M)},
         app(ID_MEASUREMENT_MARK_EVENT), [this] { return m_pView->IsMeasuring(); }},
        {ID_MEASUREMENT_EVENTS, "&Events...", {}, app(ID_MEASUREMENT_EVENTS)},
        {ID_VIEW_TOOLBAR,
         "&Toolbar",
         {},
         [this] { m_wndToolBar->setVisible(Action(ID_VIEW_TOOLBAR)->isChecked()); },
         {},
         true},
        {ID_VIEW_STATUS_BAR,
         "&Status Bar",
         {},
         [this] { statusBar()->setVisible(Action(ID_VIEW_STATUS_BAR)->isChecked()); },
         {},
         true},
        {ID_VIEW_LOG_IMPEDANCE,
         "&Logarithmic Impedance Axis",
         {},
         app(ID_VIEW_LOG_IMPEDANCE),
         {},
         true},
        {ID_VIEW_CLOCK_TIME,
         "&Clock Time Axis",
         {},
         app(ID_VIEW_CLOCK_TIME),
         [this] { return m_pView->ClockTimeUnavailableReason().isEmpty(); },
         true},
        {ID_VIEW_SERVE, "Serve on the &Network...", {}, app(ID_VIEW_SERVE)},
        {ID_APP_ABOUT, "&About Varkel...", {}, app(ID_APP_ABOUT)},
        // Reached by keys alone.
        {ID_FILE_NEW, {}, Keys{QKeySequence(Qt::CTRL | Qt::Key_N)}, app(ID_FILE_NEW)},
        // Nothing here handles editing or pane switching: their keys are kept, and do nothing.
        {ID_EDIT_UNDO,
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT,
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY,
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE,
         {},
         Keys{QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_NEXT_PANE, {}, Keys{QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, {}, Keys{QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    // The recent files: their texts are the files' names, set as the list changes.
    for (int id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE4; ++id) {
        table.push_back({id, {}, {}, app(id), idle});
    }
    return table;
}

void CMainFrame::CreateCommands() {
    m_commands = CommandTable();
    for (const Command& command : m_commands) {
        auto* action = new QAction(command.text, this);
        action->setData(command.id);
        action->setProperty(kCommandProperty, command.id);
        const CommandStrings strings = CommandStringsFor(command.id);
        if (!strings.tooltip.isEmpty()) action->setToolTip(strings.tooltip);
        action->setCheckable(command.checkable);
        if (command.handler) {
            connect(action, &QAction::triggered, this, [handler = command.handler] { handler(); });
        } else {
            action->setEnabled(false);  // a command nothing handles is disabled
        }
        if (!command.keys.isEmpty()) {
            action->setShortcuts(command.keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);  // the keys work whether or not a menu shows the command
        }
        m_actions.insert(command.id, action);
    }
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) Action(id)->setChecked(true);
}

QMenu* CMainFrame::Menu(int index) const {
    return index >= 0 && index < m_menus.size() ? m_menus[index] : nullptr;
}

void CMainFrame::CreateMenus() {
    // Each menu's commands in order; ID_SEPARATOR draws a line. The recent files go before
    // the last line of the File menu, behind a line of their own shown only with files.
    const struct {
        const char* title;
        std::vector<int> items;
    } layout[] = {
        {"&File",
         {ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SEPARATOR, ID_FILE_EXPORT_IMAGE,
          ID_SEPARATOR, ID_FILE_SAVEDATA, ID_FILE_MRU_FILE1, ID_SEPARATOR, ID_APP_EXIT}},
        {"&Measurement",
         {ID_MEASUREMENT_START, ID_MEASUREMENT_STOP, ID_SEPARATOR, ID_MEASUREMENT_MARK_EVENT,
          ID_MEASUREMENT_EVENTS, ID_SEPARATOR, ID_MEASUREMENT_MQTT}},
        {"&View",
         {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_SEPARATOR, ID_VIEW_LOG_IMPEDANCE,
          ID_VIEW_CLOCK_TIME, ID_SEPARATOR, ID_VIEW_SERVE}},
        {"&Help", {ID_APP_ABOUT}},
    };
    for (const auto& [title, items] : layout) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
        for (int id : items) {
            if (id == ID_SEPARATOR) {
                menu->addSeparator();
            } else if (id == ID_FILE_MRU_FILE1) {
                m_pRecentSeparator = menu->addSeparator();
                m_pRecentSeparator->setVisible(false);
                for (int recent = ID_FILE_MRU_FILE1; recent <= ID_FILE_MRU_FILE4; ++recent) {
                    QAction* action = Action(recent);
                    action->setVisible(false);
                    menu->addAction(action);
                    m_recentFiles.append(action);
                }
            } else {
                menu->addAction(Action(id));
            }
        }
        connect(menu, &QMenu::hovered, this, [this](QAction* action) {
            ShowPrompt(action->property(kCommandProperty).toInt());
        });
        connect(menu, &QMenu::aboutToHide, this, &CMainFrame::ClearPrompt);
        // Enabled states follow the run also when a menu opens between two updates.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        m_menus.append(menu);
    }
    connect(Menu(2), &QMenu::aboutToShow, this, &CMainFrame::OnViewMenuAboutToShow);
}

void CMainFrame::CreateToolBar() {
    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar"));
    m_wndToolBar->setProperty(kCommandProperty, static_cast<int>(ID_VIEW_TOOLBAR));
    m_wndToolBar->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    const int buttons[kToolbarImages] = {ID_MEASUREMENT_START, ID_MEASUREMENT_STOP, ID_APP_ABOUT};
    for (int n = 0; n < kToolbarImages; ++n) {
        QAction* action = m_actions.value(buttons[n]);
        action->setIcon(QIcon(QPixmap::fromImage(ToolbarImage(n))));
        m_wndToolBar->addAction(action);
        if (QWidget* button = m_wndToolBar->widgetForAction(action)) {
            button->setProperty(kCommandProperty, buttons[n]);
            button->installEventFilter(this);
        }
    }

    // The View menu's check mark follows the toolbar, however it was hidden or shown.
    QAction* toggle = m_actions.value(ID_VIEW_TOOLBAR);
    connect(m_wndToolBar, &QToolBar::visibilityChanged, this,
            [this, toggle](bool) { toggle->setChecked(!m_wndToolBar->isHidden()); });
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setProperty(kCommandProperty, static_cast<int>(ID_VIEW_STATUS_BAR));
    m_pMessagePane = new MessagePaneLabel(IdleMessage(), bar);
    m_pMessagePane->setProperty(kCommandProperty, static_cast<int>(ID_SEPARATOR));
    bar->addWidget(m_pMessagePane, 1);

    const struct {
        int id;
        const char* text;
    } panes[] = {
        {ID_INDICATOR_CAPS, "CAP"}, {ID_INDICATOR_NUM, "NUM"}, {ID_INDICATOR_SCRL, "SCRL"}};
    for (const auto& pane : panes) {
        auto* label = new QLabel(bar);
        label->setProperty(kCommandProperty, pane.id);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        // As wide as its text, also while empty.
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QString::fromLatin1(pane.text)) +
            kIndicatorPaddingPx);
        label->setProperty("indicatorText", QString::fromLatin1(pane.text));
        bar->addPermanentWidget(label);
        m_indicators.insert(pane.id, label);
    }
    m_pIndicatorTimer = new QTimer(this);
    connect(m_pIndicatorTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    UpdateIndicators();
    if (QueryKeyboardLocks().known) m_pIndicatorTimer->start(kIndicatorPollMs);
}

void CMainFrame::UpdateIndicators() {
    const KeyboardLocks locks = QueryKeyboardLocks();
    const bool on[] = {locks.caps, locks.num, locks.scroll};
    const int ids[] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        QLabel* label = m_indicators.value(ids[i]);
        label->setText(locks.known && on[i] ? label->property("indicatorText").toString()
                                            : QString());
    }
}

void CMainFrame::SetDocumentTitle(const QString& title) {
    setWindowTitle(title + QStringLiteral(" - ") + QString::fromLatin1(kAppName));
}

void CMainFrame::UpdateCommandUI() {
    for (const Command& command : m_commands) {
        if (command.handler && command.enabledWhen) {
            Action(command.id)->setEnabled(command.enabledWhen());
        }
    }
    // A disabled Clock Time Axis says why, where the pointer rests on it.
    const QString why = m_pView->ClockTimeUnavailableReason();
    const QString tip = why.isEmpty() ? CommandStringsFor(ID_VIEW_CLOCK_TIME).prompt : why;
    Action(ID_VIEW_CLOCK_TIME)->setStatusTip(tip);
    Action(ID_VIEW_CLOCK_TIME)->setToolTip(tip);
}

void CMainFrame::SetRecentFiles(const QStringList& paths) {
    const QString cut = QStringLiteral("...") + QDir::separator();
    for (int n = 0; n < m_recentFiles.size(); ++n) {
        QAction* action = m_recentFiles[n];
        action->setVisible(n < paths.size());
        if (n >= paths.size()) continue;
        QString shown = QDir::toNativeSeparators(paths[n]);
        if (shown.size() > kRecentFileShownChars) {
            // The folder's middle goes; the file's name stays whole.
            const QString name = QFileInfo(paths[n]).fileName();
            const int head =
                std::max(kRecentFileMinFolderChars,
                         kRecentFileShownChars - static_cast<int>(name.size() + cut.size()));
            shown = shown.left(head) + cut + name;
        }
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(QStringLiteral("&%1 %2").arg(n + 1).arg(shown));
    }
    m_pRecentSeparator->setVisible(!paths.isEmpty());
}

void CMainFrame::ShowPrompt(int commandId) {
    m_bPromptShown = true;
    // A command may say for the moment what it does or why it cannot (its status tip).
    const QAction* action = m_actions.value(commandId);
    m_strPrompt = action && !action->statusTip().isEmpty() ? action->statusTip()
                                                           : CommandStringsFor(commandId).prompt;
    UpdateMessagePane();
}

void CMainFrame::ClearPrompt() {
    m_bPromptShown = false;
    m_strPrompt.clear();
    UpdateMessagePane();
}

void CMainFrame::UpdateMessagePane() {
    if (m_bPromptShown) {
        m_pMessagePane->setText(m_strPrompt);
    } else if (!m_strReadout.isEmpty()) {
        // A device gone, a failed reply or waiting lines stay in sight, first, while the
        // pointer reads the charts.
        m_pMessagePane->setText(m_strRunAlert.isEmpty()
                                    ? m_strReadout
                                    : m_strRunAlert + QStringLiteral("  |  ") + m_strReadout);
    } else {
        m_pMessagePane->setText(m_strRunMessage.isEmpty() ? IdleMessage() : m_strRunMessage);
    }
}

void CMainFrame::OnViewMenuAboutToShow() {
    m_actions.value(ID_VIEW_TOOLBAR)->setChecked(!m_wndToolBar->isHidden());
    m_actions.value(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
}

bool CMainFrame::event(QEvent* event) {
    // Prompts are routed through ShowPrompt/ClearPrompt; Qt's status tips would overwrite
    // the message pane with a temporary message of their own.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QVariant id = watched->property(kCommandProperty);
    if (id.isValid()) {
        switch (event->type()) {
            case QEvent::Enter: ShowPrompt(id.toInt()); break;
            case QEvent::Leave: ClearPrompt(); break;
            case QEvent::ToolTip:
                // A button without a tooltip string shows none (Qt would show its text).
                if (CommandStringsFor(id.toInt()).tooltip.isEmpty()) return true;
                break;
            default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_pView->QueryClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

QString CMainFrame::DroppedFile(const QMimeData* data) const {
    if (!data || !data->hasUrls() || m_pView->IsMeasuring()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    return urls.front().toLocalFile();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // One local file, and only while the charts are free to show it.
    if (DroppedFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit fileDropped(path);
}
