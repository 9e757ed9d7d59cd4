#include "WindowServing.h"

#include "app/VarkelDoc.h"
#include "measure/MeasurementRun.h"
#include "measure/RunEvent.h"
#include "view/RecordedRun.h"
#include "view/VarkelView.h"

WindowServing::WindowServing(const MeasurementRun& run, const Readings& readings,
                             const SampleStore& store, QObject* parent)
    : QObject(parent), m_run(run), m_readings(readings), m_store(store) {}

void WindowServing::Follow(CVarkelView* view, CVarkelDoc* doc) {
    connect(view, &CVarkelView::runTicked, this, &WindowServing::OnTick);
    // Start and Stop.
    connect(view, &CVarkelView::commandStateChanged, this, [this] { Publish(TickReport()); });
    // Marks edited in a run's record, which no tick may follow (an opened or ended run).
    connect(view, &CVarkelView::marksChanged, this, [this] { Publish(TickReport()); });
    m_pDoc = doc;
    connect(doc, &CVarkelDoc::shownRunChanged, this, &WindowServing::OnShownRun);
}

bool WindowServing::Start(const ServeRequest& request) {
    const bool started = m_service.Start(request);
    if (started) Publish(TickReport());
    emit servingChanged();
    return started;
}

void WindowServing::Stop() {
    m_service.Stop();
    emit servingChanged();
}

void WindowServing::OnTick(const TickReport& tick) {
    // A run that starts shows itself, whatever was opened before.
    if (m_run.IsMeasuring()) m_shown.reset();
    Publish(tick);
}

void WindowServing::OnShownRun(std::shared_ptr<const RecordedRun> run) {
    m_shown = std::move(run);
    Publish(TickReport());
}

void WindowServing::Publish(const TickReport& tick) {
    // Nothing is made while nobody is served; the maker still follows the warnings.
    if (!m_service.IsServing()) {
        m_maker.NoteTick(tick);
        return;
    }
    if (m_shown && !m_run.IsMeasuring()) {
        // The document names its file only once the run is shown: asked now, not then.
        const std::string file = m_pDoc ? m_pDoc->PathName().toStdString() : std::string();
        m_service.Board().Publish(m_maker.FromRecordedRun(m_shown, file));
        return;
    }
    m_service.Board().Publish(m_maker.FromRun(m_run, m_readings, m_store, tick));
}
