#pragma once
// The window's web page: serves what the window shows (the live run, or a recorded run
// opened from its file) and publishes a snapshot when the run starts, stops, takes a
// reading or reports a change, or when another recorded run is opened.

#include <QObject>
#include <QString>

#include <memory>

#include "SnapshotMaker.h"
#include "WebService.h"

class CVarkelDoc;
class CVarkelView;
class MeasurementRun;
struct Readings;
struct RecordedRun;
struct SampleStore;
struct TickReport;

class WindowServing : public QObject {
    Q_OBJECT
public:
    // All of them outlive this object.
    WindowServing(const MeasurementRun& run, const Readings& readings, const SampleStore& store,
                  QObject* parent = nullptr);

    // Follows the view's run and the document's shown run from now on.
    void Follow(CVarkelView* view, CVarkelDoc* doc);

    // Starts serving (a running server is stopped first) and publishes what is shown now.
    bool Start(const ServeRequest& request);
    void Stop();
    const WebService& Service() const { return m_service; }

signals:
    // Serving started or stopped.
    void servingChanged();

private:
    void OnTick(const TickReport& tick);
    void OnShownRun(std::shared_ptr<const RecordedRun> run);
    void Publish(const TickReport& tick);

    const MeasurementRun& m_run;
    const Readings& m_readings;
    const SampleStore& m_store;
    WebService m_service;
    SnapshotMaker m_maker;
    std::shared_ptr<const RecordedRun> m_shown;  // null: the live run is shown
    const CVarkelDoc* m_pDoc = nullptr;          // names the shown run's file
};
