#pragma once
// CVarkelView: the main window's central widget. It paints the status text and the two
// charts from the process-wide records, starts the one-second timer at its first paint,
// forwards every tick to the measurement run, and carries the Start, Stop and "Save data"
// commands. Destroying it ends a running measurement.

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChartInteraction.h"
#include "RunMarks.h"
#include "RunStatusText.h"
#include "measure/MeasurementRun.h"
#include "measure/RunRecord.h"

class RunWatcher;
class UiPrompts;
struct Readings;
struct RecordedRun;
struct SampleStore;

class CVarkelView : public QWidget {
    Q_OBJECT
public:
    // The records and the run belong to the application and outlive the view.
    CVarkelView(MeasurementRun& run, const Readings& readings, const SampleStore& store,
                UiPrompts& prompts, QWidget* pParent = nullptr);
    ~CVarkelView() override;

    // Start: unless a run goes on, the start sequence, then the time zero again and a repaint.
    void OnMeasurementStart();
    // The start sequence: data file name, empty data file, Setup, BeginMeasurement. 0 when
    // the run has begun, 1 when cancelled or failed (the user has been told why).
    int StartMeasurement();
    // Whether the window may close: asks first when lines of a run could not be written and
    // would be lost; when it may, ends a running measurement (its record says the window was
    // closed).
    bool QueryClose();
    // Stop: ends the run, then repaints.
    void OnMeasurementStop();
    // "Save data": does nothing.
    void OnFileSaveData() {}
    // Ends a running measurement ("LOCL 0\r", port closed); nothing while idle. why goes
    // into the run record.
    void StopMeasurement(RunEnd why = RunEnd::Stopped);

    bool IsStartEnabled() const;
    bool IsStopEnabled() const;
    bool IsMeasuring() const { return !IsStartEnabled(); }

    // Another front end watching the run (null: none); told at once of a run going on. It
    // must outlive the view or be taken away first.
    void SetRunWatcher(RunWatcher* watcher);
    // A mark was just set on the run (line: see RunWatcher::EventMarked): the watcher hears.
    void TellWatcherOfMark(const RunRecord::Event& mark, std::int64_t line);

    // One tick of the one-second timer; the timer event calls it, tests too.
    void OnTimer();

    // The status bar's run message: progress and warnings while a run goes, lines still
    // waiting for their file after it, else empty.
    // After a run, while the charts show it: "Stopped: " and its counts.
    QString RunStatusMessage() const;
    // The part of the run message that must stay in sight while it lasts (see
    // FormatRunAlert), also while the pointer's readout takes the message pane.
    QString RunAlertMessage() const;
    // The charts show the run just ended again, read whole from its file: its summary stays.
    void KeepRunSummary();

    MeasurementRun& Run() { return m_run; }
    const std::string& DataFile() const;

    // Paints the view as it looks now into image (its own size and device pixel ratio), as
    // paintEvent does, without the first-paint timer step; drawn receives how the charts
    // came out, in the image's pixels.
    void Render(QImage& image, ChartMappings* drawn = nullptr) const;

    // What the charts and the status text show: a recorded run (an opened data file), or
    // the live run's records. Both return to the automatic view. A successful Start shows
    // the live run again.
    // start: the recorded run's calendar start, read from its run record (or why not).
    void ShowRecordedRun(std::shared_ptr<const RecordedRun> run, RunStart start = {});
    void ShowLiveRun();
    const RecordedRun* ShownRun() const { return m_pShownRun.get(); }
    // The event marks and outages the charts show: of the shown run's record, or of the
    // window's own run (live or ended); none without either.
    RunMarks ShownMarks() const;
    // The shown run's marks, or the window's own run's, were edited in its record file: the
    // charts follow, and marksChanged tells whoever else shows them.
    void SetShownEvents(const std::vector<RunRecord::Event>& events);

    // How the charts are looked at: the zoom (fixed ranges) and the impedance axis.
    const ChartViews& Views() const { return m_interaction.Views(); }
    // How they came out at the last paint.
    const ChartMappings& DrawnCharts() const { return m_drawn; }
    // Back to the automatic ranges: the picture as before any zoom (double-click, Home).
    void ResetZoom();
    void SetLogImpedanceAxis(bool on);
    bool LogImpedanceAxis() const { return Views().logImpedance; }
    // The time axes as the local clock (View -> Clock Time Axis): drawn so whenever the
    // run shown has a known calendar start, else in minutes.
    void SetClockTimeAxis(bool on);
    bool ClockTimeAxis() const { return m_bClockTimeWanted; }
    // The calendar start of the run shown: the live run's once it has begun, an opened
    // run's from its run record. Empty when not known.
    std::optional<long long> ShownRunStart() const;
    // Why the run shown has no clock time, for a person; empty when it has one or when no
    // run is shown yet.
    QString ClockTimeUnavailableReason() const;

    // The sample under the pointer in words, empty while the pointer is off the charts.
    const QString& SampleReadout() const { return m_interaction.Readout(); }

    // The process-wide first-paint flag: true until the first paint of any view.
    static bool FirstPaintPending();

signals:
    // Start's and Stop's enabled states may have changed.
    void commandStateChanged();
    // The run message changed (see RunStatusMessage).
    void runStatusChanged(const QString& message);
    // The run's alert changed (see RunAlertMessage).
    void runAlertChanged(const QString& alert);
    // A run has begun recording into dataFile (a full path), or has been stopped. Not when
    // the window closes (nobody looks at the document again) or the view is destroyed.
    void runStarted(const QString& dataFile);
    void runEnded(const QString& dataFile);
    // The run's watcher has something to tell a person (the broker unreachable, lost, back).
    void watcherNotice(const QString& text);
    // The sample readout changed (see SampleReadout).
    void sampleReadoutChanged(const QString& text);
    // A tick of the timer did something (a reading fell due, or the run reported events).
    void runTicked(const TickReport& tick);
    // The marks of the shown run or of the window's own run were edited (SetShownEvents).
    void marksChanged();

protected:
    // Asks for the one-second timer: its id, or 0 when the system has none left.
    virtual int StartTickTimer();
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Zoom, pan, reset and the sample readout: handed to the chart interaction.
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void StartTimerOnFirstPaint();
    void PublishRunStatus();
    // Hands on what the watcher has to say.
    void TellWatcherNotices();
    void ShowLinesWaitingWarning(const std::string& detail);
    SampleSeries ShownSamples() const;
    const Readings& ShownReadings() const;
    // The back buffer's size: the view's in the screen's device pixels.
    QSize BackBufferSize() const;
    // Paints the back buffer at the view's size and keeps how the charts came out.
    void PaintBackBuffer();
    // The drawing pointer positions are read through: the last paint's, if it was at the
    // view's present size, else a fresh one.
    const ChartMappings& CurrentDrawing();

    MeasurementRun& m_run;
    const Readings& m_readings;
    const SampleStore& m_store;
    UiPrompts& m_prompts;
    QImage m_backBuffer;  // in device pixels, with the screen's device pixel ratio
    RunWarnings m_warnings;
    bool m_bRunSummaryShown = false;  // the status bar sums up the run that just ended
    int m_nTimerId = 0;
    RunWatcher* m_pWatcher = nullptr;

    std::shared_ptr<const RecordedRun> m_pShownRun;  // null: the live run's records
    std::optional<RunRecord> m_shownRecord;          // the shown run's record, if it has one
    ChartMappings m_drawn;  // of the back buffer's last paint, in logical pixels
    bool m_bDrawnValid = false;
    bool m_bClockTimeWanted = false;
    RunStart m_shownRunStart;  // of the opened run shown
    ChartInteraction m_interaction;
};
