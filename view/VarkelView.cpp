#include "VarkelView.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <filesystem>

#include "DevicePixels.h"
#include "EventReadout.h"
#include "MeasurementImage.h"
#include "RecordedRun.h"
#include "UiPrompts.h"
#include "measure/MeasurementRun.h"
#include "measure/RunSummary.h"
#include "measure/RunWatcher.h"

namespace {
// One flag for the process: only the first paint of the first view asks for the timer, and
// a refusal is never retried.
bool g_bFirstPaint = true;
constexpr int kTickMs = 1000;
}  // namespace

CVarkelView::CVarkelView(MeasurementRun& run, const Readings& readings, const SampleStore& store,
                         UiPrompts& prompts, QWidget* pParent)
    : QWidget(pParent),
      m_run(run),
      m_readings(readings),
      m_store(store),
      m_prompts(prompts),
      m_interaction({
          [this]() -> const ChartMappings& { return CurrentDrawing(); },
          [this] { return ShownSamples(); },
          // A live run's times come from a steady clock and never decrease.
          [this] { return m_pShownRun ? m_pShownRun->timeSorted : m_store.timeSorted; },
          [this] { update(); },
          [this](const QString& text) { emit sampleReadoutChanged(text); },
          [this](bool grabbing) {
              if (grabbing) {
                  setCursor(Qt::ClosedHandCursor);
              } else {
                  unsetCursor();
              }
          },
          [this] { return ShownRunStart(); },
          [this](const ChartMapping& chart, int x) {
              const RunMarks marks = ShownMarks();
              const int i = EventNearPixel(chart, marks, x);
              return i < 0 ? QString()
                           : QString::fromStdString(
                                 FormatEventReadout(marks.events[i], marks.startedUtcMs));
          },
      }) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // the back buffer covers every pixel
    setMouseTracking(true);                 // the sample readout follows the pointer
    setFocusPolicy(Qt::WheelFocus);         // Home resets the zoom
    m_run.SetRepaintRequest([this] { update(); });
}

CVarkelView::~CVarkelView() {
    // Ends the run without signalling: whoever listens may be half destroyed by now.
    m_run.StopMeasurement(RunEnd::WindowClosed);
    m_run.SetRepaintRequest(nullptr);
}

bool CVarkelView::FirstPaintPending() { return g_bFirstPaint; }

const std::string& CVarkelView::DataFile() const { return m_run.m_strDataFile; }

bool CVarkelView::IsStartEnabled() const { return !m_run.IsMeasuring(); }
bool CVarkelView::IsStopEnabled() const { return m_run.IsMeasuring(); }

void CVarkelView::OnMeasurementStart() {
    if (m_run.IsMeasuring()) return;
    StartMeasurement();
    // The run's time zero: set again after the sequence, whatever its outcome.
    m_run.SetTimeZero();
    if (m_pWatcher && m_run.IsMeasuring()) {
        m_pWatcher->RunBegan(m_run);
        TellWatcherNotices();
    }
    // The dialogs are gone: the keyboard belongs to the main window again (without a window
    // manager nobody else gives it back).
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    update();
    emit commandStateChanged();
    PublishRunStatus();
}

int CVarkelView::StartMeasurement() {
    for (;;) {
        const std::string path = m_prompts.AskDataFileName();
        if (path.empty()) return 1;

        // Checked now, so a file that cannot be created is said before Setup; a file of that
        // name is replaced only once the run begins, so Cancel leaves it as it was.
        const DataFileResult chosen = m_run.ChooseDataFile(path);
        if (chosen.linesWaiting) {
            // A run's lines go only to its own file: ask again rather than mix two runs.
            ShowLinesWaitingWarning(chosen.error);
            continue;
        }
        if (!chosen.ok) {
            m_prompts.ShowWarning(kAppName, "Can't create file", chosen.error);
            return 1;
        }
        break;
    }

    int nPort = kDefaultPortIndex;
    int nInterval = kDefaultIntervalSeconds;
    if (!m_prompts.AskSetup(&nPort, &nInterval)) return 1;

    if (!m_run.BeginMeasurement(nPort, nInterval)) {
        const char* message = "Can't open serial port";
        switch (m_run.BeginError()) {
            case MeasurementRun::BeginFailure::AmplifierNotReached:
                message =
                    "The serial port opened, but the amplifier could not be reached. The "
                    "measurement has not started.";
                break;
            case MeasurementRun::BeginFailure::FileNotCreated: message = "Can't create file"; break;
            case MeasurementRun::BeginFailure::LinesWaiting:
                ShowLinesWaitingWarning(m_run.OpenError());
                return 1;
            case MeasurementRun::BeginFailure::PortNotOpened:
            case MeasurementRun::BeginFailure::None: break;
        }
        // The device alone would not tell which choice of the Setup dialog it came from.
        const std::string detail =
            m_run.BeginError() == MeasurementRun::BeginFailure::PortNotOpened
                ? "COM" + std::to_string(nPort + 1) + ": " + m_run.OpenError()
                : m_run.OpenError();
        m_prompts.ShowWarning(kAppName, message, detail);
        return 1;
    }
    m_warnings = RunWarnings();
    m_bRunSummaryShown = false;
    // The new run owns the charts: an opened run and any zoom go, as the old samples did.
    ShowLiveRun();
    emit runStarted(QString::fromStdString(m_run.m_strDataFile));
    return 0;
}

void CVarkelView::KeepRunSummary() {
    m_bRunSummaryShown = m_run.HasRun();
    PublishRunStatus();
}

void CVarkelView::ShowLinesWaitingWarning(const std::string& detail) {
    m_prompts.ShowWarning(kAppName,
                          "Lines of an earlier run are still waiting to be written to "
                          "this file. Choose another name for the new run.",
                          detail);
}

bool CVarkelView::QueryClose() {
    if (m_run.IsMeasuring() || m_run.PendingLines() > 0) {
        const DataFile::Status status = m_run.FlushDataFile();
        if (status.pending > 0) {
            const std::string file = std::filesystem::path(m_run.PendingFile()).filename().string();
            const std::string text = std::to_string(status.pending) +
                                     (status.pending == 1 ? " reading has" : " readings have") +
                                     " not been written to " + file +
                                     " yet and will be lost. Close anyway?";
            if (!m_prompts.AskYesNo(kAppName, text, status.error)) return false;
        }
    }
    // Ends a run now ("LOCL 0\r", port closed), not only when the view is destroyed later.
    StopMeasurement(RunEnd::WindowClosed);
    return true;
}

void CVarkelView::OnMeasurementStop() {
    StopMeasurement();
    update();
}

void CVarkelView::StopMeasurement(RunEnd why) {
    if (!m_run.IsMeasuring()) return;
    m_run.StopMeasurement(why);
    if (m_pWatcher) {
        m_pWatcher->RunEnded(m_run);
        TellWatcherNotices();
    }
    m_bRunSummaryShown = true;
    emit commandStateChanged();
    PublishRunStatus();
    // A closing window must not read back a week's data file for a document nobody sees.
    if (why != RunEnd::WindowClosed) emit runEnded(QString::fromStdString(m_run.m_strDataFile));
}

void CVarkelView::OnTimer() {
    // Also while idle: lines an ended run could not write are retried every second.
    const bool measuring = m_run.IsMeasuring();
    const TickReport tick = m_run.OnTimer();
    if (m_pWatcher) {
        if (measuring) m_pWatcher->Ticked(m_run, m_readings, tick);
        TellWatcherNotices();
    }
    if (!measuring && tick.events.empty()) return;
    // No box interrupts a run: a lost or returning device is told in the status bar.
    m_warnings.Update(tick);
    PublishRunStatus();
    if (tick.readingDue || !tick.events.empty()) emit runTicked(tick);
}

QString CVarkelView::RunStatusMessage() const {
    const RunState state = StateOf(m_run, m_store);
    if (m_run.IsMeasuring()) return QString::fromStdString(FormatRunProgress(state, m_warnings));
    if (state.pendingLines > 0) return QString::fromStdString(FormatWaitingLines(state));
    // After a run, as long as the charts show it: what it amounted to.
    if (m_bRunSummaryShown) {
        return QString::fromStdString("Stopped: " + FormatRunCounts(m_run));
    }
    return {};
}

QString CVarkelView::RunAlertMessage() const {
    const RunState state = StateOf(m_run, m_store);
    if (m_run.IsMeasuring()) return QString::fromStdString(FormatRunAlert(state, m_warnings));
    if (state.pendingLines > 0) return QString::fromStdString(FormatWaitingLines(state));
    return {};
}

void CVarkelView::SetRunWatcher(RunWatcher* watcher) {
    m_pWatcher = watcher;
    if (m_pWatcher && m_run.IsMeasuring()) m_pWatcher->RunBegan(m_run);
}

void CVarkelView::TellWatcherOfMark(const RunRecord::Event& mark, std::int64_t line) {
    if (!m_pWatcher) return;
    m_pWatcher->EventMarked(m_run, mark, line);
    TellWatcherNotices();
}

void CVarkelView::TellWatcherNotices() {
    for (const std::string& notice : m_pWatcher->TakeNotices()) {
        emit watcherNotice(QString::fromStdString(notice));
    }
}

void CVarkelView::PublishRunStatus() {
    emit runStatusChanged(RunStatusMessage());
    emit runAlertChanged(RunAlertMessage());
}

void CVarkelView::StartTimerOnFirstPaint() {
    if (!g_bFirstPaint) return;
    g_bFirstPaint = false;
    m_nTimerId = StartTickTimer();
    if (m_nTimerId == 0) {
        m_prompts.ShowWarning("Varkel Application", "Not enough timers available for this window.",
                              std::string());
    }
}

int CVarkelView::StartTickTimer() { return startTimer(kTickMs); }

SampleSeries CVarkelView::ShownSamples() const {
    return m_pShownRun ? SeriesOf(*m_pShownRun) : SeriesOf(m_store);
}

const Readings& CVarkelView::ShownReadings() const {
    return m_pShownRun ? m_pShownRun->last : m_readings;
}

RunMarks CVarkelView::ShownMarks() const {
    if (m_pShownRun) {
        return m_shownRecord ? MarksOf(*m_shownRecord, QDateTime::currentMSecsSinceEpoch())
                             : RunMarks();
    }
    return m_run.HasRun() ? MarksOf(m_run.Record(), m_run.ClockUtcMs()) : RunMarks();
}

void CVarkelView::SetShownEvents(const std::vector<RunRecord::Event>& events) {
    if (m_shownRecord) {
        m_shownRecord->events = events;
        update();
    }
    emit marksChanged();
}

void CVarkelView::Render(QImage& image, ChartMappings* drawn) const {
    ChartViews views = Views();
    const std::optional<long long> start = ShownRunStart();
    views.clockTime = m_bClockTimeWanted && start.has_value();
    views.clockStartUtcMs = start.value_or(0);
    views.notFollowing = !m_pShownRun && m_run.IsMeasuring() && IsZoomed(views);
    const RunMarks marks = ShownMarks();
    RenderMeasurement(image, ShownReadings(), ShownSamples(), views, drawn, &marks);
}

std::optional<long long> CVarkelView::ShownRunStart() const {
    if (m_pShownRun) {
        if (m_shownRunStart.ok) return m_shownRunStart.startedUtcMs;
        return std::nullopt;
    }
    if (m_run.HasRun()) return m_run.Record().startedUtcMs;
    return std::nullopt;
}

QString CVarkelView::ClockTimeUnavailableReason() const {
    if (!m_pShownRun || m_shownRunStart.ok) return {};
    return QStringLiteral("No clock time for this run: ") +
           QString::fromStdString(m_shownRunStart.error) + QStringLiteral(".");
}

void CVarkelView::SetClockTimeAxis(bool on) {
    m_bClockTimeWanted = on;
    m_interaction.RefreshReadout();
    update();
}

QSize CVarkelView::BackBufferSize() const { return DevicePixelSize(size(), devicePixelRatioF()); }

void CVarkelView::PaintBackBuffer() {
    const double ratio = devicePixelRatioF();
    if (m_backBuffer.size() != BackBufferSize() || m_backBuffer.devicePixelRatio() != ratio) {
        m_backBuffer = QImage(BackBufferSize(), QImage::Format_RGB32);
        m_backBuffer.setDevicePixelRatio(ratio);
    }
    m_bDrawnValid = !m_backBuffer.isNull();
    if (!m_bDrawnValid) {
        m_drawn = ChartMappings();
        return;
    }
    Render(m_backBuffer, &m_drawn);
    // The pointer arrives in the widget's logical pixels.
    m_drawn = InLogicalPixels(m_drawn, ratio);
}

void CVarkelView::paintEvent(QPaintEvent* event) {
    StartTimerOnFirstPaint();
    PaintBackBuffer();
    if (!m_bDrawnValid) return;
    QPainter painter(this);
    // The buffer holds the screen's own pixels: drawn one to one, never scaled.
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), m_backBuffer);
    m_interaction.RefreshReadout();
}

void CVarkelView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    OnTimer();
}

void CVarkelView::ShowRecordedRun(std::shared_ptr<const RecordedRun> run, RunStart start) {
    m_pShownRun = std::move(run);
    m_shownRunStart = std::move(start);
    m_shownRecord.reset();
    if (m_pShownRun && m_pShownRun->hasRecord) m_shownRecord = m_pShownRun->record;
    // Another run on the charts: the last run's summary no longer describes what is shown.
    if (m_bRunSummaryShown) {
        m_bRunSummaryShown = false;
        PublishRunStatus();
    }
    ResetZoom();
    m_interaction.ClearReadout();
    update();
    // Whether the clock time can be shown depends on the run shown.
    emit commandStateChanged();
}

void CVarkelView::ShowLiveRun() {
    m_pShownRun.reset();
    m_shownRunStart = RunStart();
    m_shownRecord.reset();
    ResetZoom();
    m_interaction.ClearReadout();
    update();
    emit commandStateChanged();
}

void CVarkelView::ResetZoom() { m_interaction.Reset(); }

void CVarkelView::SetLogImpedanceAxis(bool on) { m_interaction.SetLogImpedanceAxis(on); }

const ChartMappings& CVarkelView::CurrentDrawing() {
    if (!m_bDrawnValid || m_backBuffer.size() != BackBufferSize()) PaintBackBuffer();
    return m_drawn;
}

void CVarkelView::wheelEvent(QWheelEvent* event) {
    event->setAccepted(m_interaction.Wheel(*event));
}

void CVarkelView::mousePressEvent(QMouseEvent* event) {
    if (!m_interaction.Press(*event)) QWidget::mousePressEvent(event);
}

void CVarkelView::mouseMoveEvent(QMouseEvent* event) { m_interaction.Move(*event); }

void CVarkelView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_interaction.Release(*event)) QWidget::mouseReleaseEvent(event);
}

void CVarkelView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_interaction.DoubleClick(*event)) QWidget::mouseDoubleClickEvent(event);
}

void CVarkelView::keyPressEvent(QKeyEvent* event) {
    if (m_interaction.Key(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CVarkelView::enterEvent(QEnterEvent* event) {
    m_interaction.Enter(event->position().toPoint());
    QWidget::enterEvent(event);
}

void CVarkelView::leaveEvent(QEvent* event) {
    m_interaction.Leave();
    QWidget::leaveEvent(event);
}
