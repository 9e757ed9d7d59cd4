#include "VarkelApp.h"

#include <QScreen>
#include <QStatusBar>

#include <cstdlib>

#include <cstdio>

#include "AboutDlg.h"
#include "CommandIds.h"
#include "CommandLine.h"
#include "EventCommands.h"
#include "FirstWindowSize.h"
#include "MainFrame.h"
#include "RecentFileList.h"
#include "VarkelDoc.h"
#include "ViewSettings.h"
#include "app/mqtt/RunPublisher.h"
#include "app/ports/PortFactory.h"
#include "measure/Clock.h"
#include "measure/MeasurementRun.h"
#include "platform/SafeFileWrite.h"
#include "view/DialogPrompts.h"
#include "view/RecordedRun.h"
#include "view/VarkelView.h"
#include "web/ServeDialog.h"
#include "web/WindowServing.h"

namespace {
// How long a notice of the broker link stays in the status bar.
constexpr int kWatcherNoticeMs = 20000;
// How long closing the window waits for the broker to take what is still queued.
constexpr int kMqttDrainMs = 3000;

// --mqtt on the command line wins for this session (and is not stored); else the profile's.
// The password only ever comes from the environment or the dialog.
MqttChoice InitialMqttChoice(const CommandLine& line, const QString& profilePath) {
    MqttChoice choice;
    if (line.mqtt.Enabled()) {
        const QString host = QString::fromStdString(line.mqtt.host);
        choice.publish = true;
        choice.broker = (host.contains(QLatin1Char(':')) ? "[" + host + "]" : host) +
                        QStringLiteral(":%1").arg(line.mqtt.port);
        choice.topic = QString::fromStdString(line.mqtt.topicPrefix);
        choice.user = QString::fromStdString(line.mqtt.user);
        choice.caFile = QString::fromStdString(line.mqtt.caFile);
    } else {
        choice = ReadMqttChoice(profilePath);
    }
    if (const char* password = std::getenv(kMqttPasswordVariable)) {
        choice.password = QString::fromLocal8Bit(password);
    }
    return choice;
}
}  // namespace

CVarkelApp::CVarkelApp(const CommandLine& line)
    : m_strDocumentFile(QString::fromStdString(line.documentFile)),
      m_bServe(line.serve),
      m_serveRequest(ServeRequestFor(line)),
      m_pOwnClock(std::make_unique<SteadyClock>()),
      m_clock(*m_pOwnClock),
      m_ports(PortMapFor(line)),
      m_pOwnFactory(std::make_unique<DefaultPortFactory>(*m_pOwnClock)),
      m_factory(*m_pOwnFactory),
      m_pRecords(std::make_unique<MeasurementRecords>()),
      m_pRun(std::make_unique<MeasurementRun>(m_pRecords->state, m_pRecords->readings,
                                              m_pRecords->store, m_clock, m_ports, m_factory)),
      m_pDialogPrompts(std::make_unique<DialogPrompts>()),
      m_prompts(*m_pDialogPrompts),
      m_pRecent(std::make_unique<RecentFileList>(RecentFileList::DefaultProfilePath())),
      m_mqttChoice(InitialMqttChoice(line, m_pRecent->ProfilePath())) {}

CVarkelApp::CVarkelApp(const CommandLine& line, Clock& clock, SerialPortFactory& factory,
                       UiPrompts& prompts, const QString& profilePath)
    : m_strDocumentFile(QString::fromStdString(line.documentFile)),
      m_bServe(line.serve),
      m_serveRequest(ServeRequestFor(line)),
      m_clock(clock),
      m_ports(PortMapFor(line)),
      m_factory(factory),
      m_pRecords(std::make_unique<MeasurementRecords>()),
      m_pRun(std::make_unique<MeasurementRun>(m_pRecords->state, m_pRecords->readings,
                                              m_pRecords->store, m_clock, m_ports, m_factory)),
      m_prompts(prompts),
      m_pRecent(std::make_unique<RecentFileList>(profilePath)),
      m_mqttChoice(InitialMqttChoice(line, profilePath)) {}

CVarkelApp::~CVarkelApp() = default;

CVarkelView* CVarkelApp::View() const { return m_pMainFrame ? m_pMainFrame->View() : nullptr; }

bool CVarkelApp::InitInstance() {
    m_pDoc = std::make_unique<CVarkelDoc>(m_prompts, m_pRecent.get());
    auto* view = new CVarkelView(*m_pRun, m_pRecords->readings, m_pRecords->store, m_prompts);
    m_pMainFrame = std::make_unique<CMainFrame>(view, m_prompts);
    if (m_pDialogPrompts) m_pDialogPrompts->SetOwner(m_pMainFrame.get());
    CMainFrame* frame = m_pMainFrame.get();
    CVarkelDoc* doc = m_pDoc.get();
    connect(doc, &CVarkelDoc::titleChanged, frame, &CMainFrame::SetDocumentTitle);
    connect(doc, &CVarkelDoc::shownRunChanged, view,
            [view, doc](std::shared_ptr<const RecordedRun> run) {
                if (run) {
                    // Its record beside it, if any, gives the run's clock time.
                    view->ShowRecordedRun(std::move(run),
                                          ReadRunStart(doc->RunFile().toStdString()));
                } else {
                    view->ShowLiveRun();
                }
            });
    // Written at once: a program killed or crashed still leaves last night's run listed. A
    // profile that cannot be written costs only the list.
    connect(doc, &CVarkelDoc::recentFilesChanged, frame, [this, frame] {
        frame->SetRecentFiles(m_pRecent->Entries());
        m_pRecent->Save();
    });
    connect(view, &CVarkelView::runStarted, doc, &CVarkelDoc::OnRunStarted);
    connect(view, &CVarkelView::runEnded, this, &CVarkelApp::OnRunEnded);
    m_pServing = std::make_unique<WindowServing>(*m_pRun, m_pRecords->readings, m_pRecords->store);
    m_pServing->Follow(view, doc);
    connect(frame, &CMainFrame::appCommand, this, &CVarkelApp::OnCommand);
    connect(frame, &CMainFrame::fileDropped, this, &CVarkelApp::OnFileDropped);
    frame->SetRecentFiles(m_pRecent->Entries());

    connect(view, &CVarkelView::watcherNotice, frame, [frame](const QString& text) {
        // Told once, for a while; the run's own message comes back after it.
        frame->statusBar()->showMessage(text, kWatcherNoticeMs);
    });
    ApplyMqttChoice(m_mqttChoice);

    const bool logAxis = ReadLogImpedanceAxis(m_pRecent->ProfilePath());
    frame->Action(ID_VIEW_LOG_IMPEDANCE)->setChecked(logAxis);
    view->SetLogImpedanceAxis(logAxis);
    const bool clockAxis = ReadClockTimeAxis(m_pRecent->ProfilePath());
    frame->Action(ID_VIEW_CLOCK_TIME)->setChecked(clockAxis);
    view->SetClockTimeAxis(clockAxis);

    m_pDoc->OnNewDocument();
    // A file that is not a run is said so; the window opens empty all the same, so the user
    // can open another one rather than start the program again.
    if (!m_strDocumentFile.isEmpty()) m_pDoc->OpenFile(m_strDocumentFile);
    if (m_bServe) {
        // Asked for on the command line: said there, and a failure ends the program.
        if (!m_pServing->Start(m_serveRequest)) {
            std::fprintf(stderr, "varkel: Can't serve the web page: %s.\n",
                         m_pServing->Service().Error().c_str());
            return false;
        }
        std::string message = ServingMessage(m_pServing->Service());
        for (std::size_t at = message.find('\n'); at != std::string::npos;
             at = message.find('\n', at + 1)) {
            message.insert(at + 1, "varkel: ");
        }
        std::fprintf(stderr, "varkel: %s\n", message.c_str());
        std::fflush(stderr);
    }
    // On a small or scaled screen the whole window, frame included, stays in sight.
    const QScreen* screen = m_pMainFrame->screen();
    m_pMainFrame->resize(
        FirstWindowSize(kWantedWindowSize, screen ? screen->availableGeometry() : QRect()));
    m_pMainFrame->show();
    return true;
}

void CVarkelApp::ExitInstance() {
    m_pRecent->Save();
    // The stopped state and what still waits go out, if the broker takes them soon.
    if (m_pPublisher) m_pPublisher->Close(kMqttDrainMs);
}

void CVarkelApp::OnMeasurementMqtt() {
    CMqttDlg dialog(m_mqttChoice, m_pMainFrame.get());
    if (dialog.exec() != QDialog::Accepted) return;
    m_mqttChoice = dialog.Choice();
    // A profile that cannot be written costs only the choice at the next start.
    WriteMqttChoice(m_pRecent->ProfilePath(), m_mqttChoice);
    ApplyMqttChoice(m_mqttChoice);
}

void CVarkelApp::ApplyMqttChoice(const MqttChoice& choice) {
    CVarkelView* view = View();
    if (view) view->SetRunWatcher(nullptr);
    if (m_pPublisher) m_pPublisher->Close(0);
    m_pPublisher.reset();
    if (!choice.publish) return;
    // Only a profile edited by hand or a CA file gone since can get here.
    if (const QString problem = CMqttDlg::Check(choice); !problem.isEmpty()) {
        if (m_pMainFrame) {
            m_pMainFrame->statusBar()->showMessage(
                QStringLiteral("Not publishing to the MQTT broker: ") + problem, kWatcherNoticeMs);
        }
        return;
    }
    m_pPublisher = std::make_unique<RunPublisher>(MqttSettingsOf(choice), m_clock);
    if (view) view->SetRunWatcher(m_pPublisher.get());
}

void CVarkelApp::OnCommand(int commandId) {
    // The application's commands: the frame's table sends each of them here by its id.
    const std::pair<int, void (CVarkelApp::*)()> handlers[] = {
        {ID_APP_ABOUT, &CVarkelApp::OnAppAbout},
        {ID_FILE_NEW, &CVarkelApp::OnFileNew},
        {ID_FILE_OPEN, &CVarkelApp::OnFileOpen},
        {ID_FILE_SAVE, &CVarkelApp::OnFileSave},
        {ID_FILE_SAVE_AS, &CVarkelApp::OnFileSaveAs},
        {ID_FILE_EXPORT_IMAGE, &CVarkelApp::OnFileExportImage},
        {ID_VIEW_LOG_IMPEDANCE, &CVarkelApp::OnViewLogImpedanceAxis},
        {ID_MEASUREMENT_MQTT, &CVarkelApp::OnMeasurementMqtt},
        {ID_VIEW_CLOCK_TIME, &CVarkelApp::OnViewClockTimeAxis},
        {ID_MEASUREMENT_MARK_EVENT, &CVarkelApp::OnMeasurementMarkEvent},
        {ID_MEASUREMENT_EVENTS, &CVarkelApp::OnMeasurementEvents},
        {ID_VIEW_SERVE, &CVarkelApp::OnViewServe},
    };
    for (const auto& [id, handler] : handlers) {
        if (id == commandId) {
            (this->*handler)();
            return;
        }
    }
    if (commandId >= ID_FILE_MRU_FILE1 && commandId <= ID_FILE_MRU_FILE4) {
        OnOpenRecentFile(commandId - ID_FILE_MRU_FILE1);
    }
}

void CVarkelApp::OnAppAbout() {
    CAboutDlg about(m_pMainFrame.get());
    about.exec();
}

// New renews the document only: the view, the run and its records stay as they are.
void CVarkelApp::OnFileNew() { m_pDoc->OnNewDocument(); }

void CVarkelApp::OnFileOpen() {
    if (!m_pRun->IsMeasuring()) m_pDoc->OnFileOpen();
}

void CVarkelApp::OnOpenRecentFile(int index) {
    if (!m_pRun->IsMeasuring()) m_pDoc->OnOpenRecentFile(index);
}

void CVarkelApp::OnFileDropped(const QString& path) {
    if (!m_pRun->IsMeasuring()) m_pDoc->OpenFile(path);
}

void CVarkelApp::OnRunEnded(const QString& dataFile) {
    const bool followed = m_pDoc->IsRecording();
    m_pDoc->OnRunEnded(dataFile);
    // The live store ran out of memory, the data file did not: shown whole now. With lines
    // still waiting for the file, or a file that cannot be read, the store stays shown.
    if (followed && m_pRecords->store.refused > 0 && m_pRun->PendingLines() == 0) {
        QString error;
        if (m_pDoc->OnOpenDocument(dataFile, &error)) {
            if (CVarkelView* view = View()) view->KeepRunSummary();
        } else {
            m_prompts.ShowWarning(kAppName,
                                  "The run has ended, but its data file could not be read back "
                                  "to show it whole. The charts keep the samples they hold.",
                                  error.toStdString());
        }
    }
}

void CVarkelApp::OnFileSave() { m_pDoc->OnFileSave(); }
void CVarkelApp::OnFileSaveAs() { m_pDoc->OnFileSaveAs(); }

void CVarkelApp::OnFileExportImage() {
    CVarkelView* view = View();
    const QString path = QString::fromStdString(m_prompts.AskImageFileName());
    if (path.isEmpty() || !view) return;
    QImage image(view->size(), QImage::Format_RGB32);
    QString error;
    if (image.isNull()) {
        const QString why =
            view->width() < 1 || view->height() < 1
                ? QStringLiteral(": the window shows no charts at %1 x %2 pixels")
                : QStringLiteral(": not enough memory for an image of %1 x %2 pixels");
        error = path + why.arg(view->width()).arg(view->height());
    } else {
        view->Render(image);
        if (WritePngSafely(image, path, &error)) return;
    }
    m_prompts.ShowWarning(kAppName, "Failed to export the chart image.", error.toStdString());
}

void CVarkelApp::OnMeasurementMarkEvent() {
    if (CVarkelView* view = View()) {
        EventCommands(*view, *m_pDoc, m_prompts, m_pMainFrame.get()).MarkEvent();
    }
}

void CVarkelApp::OnMeasurementEvents() {
    if (CVarkelView* view = View()) {
        EventCommands(*view, *m_pDoc, m_prompts, m_pMainFrame.get()).EditEvents();
    }
}

void CVarkelApp::OnViewLogImpedanceAxis() {
    const bool on = m_pMainFrame->Action(ID_VIEW_LOG_IMPEDANCE)->isChecked();
    View()->SetLogImpedanceAxis(on);
    // A profile that cannot be written costs only the choice at the next start.
    WriteLogImpedanceAxis(m_pRecent->ProfilePath(), on);
}

void CVarkelApp::OnViewClockTimeAxis() {
    const bool on = m_pMainFrame->Action(ID_VIEW_CLOCK_TIME)->isChecked();
    View()->SetClockTimeAxis(on);
    WriteClockTimeAxis(m_pRecent->ProfilePath(), on);
}

void CVarkelApp::OnViewServe() {
    ServeDialog dialog(*m_pServing, m_pMainFrame.get());
    dialog.exec();
}
