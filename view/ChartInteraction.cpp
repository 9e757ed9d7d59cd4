/*
 * Turns the chart widget's wheel, mouse and key events into new chart views and a readout of the
 * sample under the pointer. Each event reads the charts as last drawn through m_hooks.drawing()
 * and picks the chart with ChartAt. It then hands the current views to ChartNavigation's functions
 * (ZoomTime, ZoomValue, Pan) and stores their result through SetViews, which asks the widget to
 * repaint. A drag needs Press first: the views and drawing saved there are what every Move pans
 * from, until Release, a double-click or Home ends it.
 */
#include "ChartInteraction.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "SampleReadout.h"

#include <cmath>

// A default-built ChartViews serves as the automatic view; only the log-axis choice is carried
// over.
void ChartInteraction::Reset() {
    EndDrag();
    ChartViews automatic;
    automatic.logImpedance = m_views.logImpedance;
    SetViews(automatic);
}

// WithLogImpedance converts a fixed impedance range to the new axis, and falls back to the
// samples' extent when the ends have no logarithm.
void ChartInteraction::SetLogImpedanceAxis(bool on) {
    SetViews(WithLogImpedance(m_views, on, m_hooks.samples()));
}

// Every view change passes here, and the widget is told even when the new views equal the old.
void ChartInteraction::SetViews(const ChartViews& views) {
    m_views = views;
    m_hooks.viewsChanged();
}

void ChartInteraction::EndDrag() {
    // Without a drag nothing is reported, so grabChanged(false) comes once per drag, however often
    // EndDrag is called.
    if (m_dragChart == ChartId::None) return;
    m_dragChart = ChartId::None;
    m_hooks.grabChanged(false);
}

bool ChartInteraction::Wheel(const QWheelEvent& event) {
    const QPoint position = event.position().toPoint();
    // The pointer is recorded even off the charts, so RefreshReadout later reads the spot it
    // really rests on.
    m_bPointerInside = true;
    m_lastPointer = position;
    const ChartMappings& drawn = m_hooks.drawing();
    const ChartId chart = ChartAt(drawn, position.x(), position.y());
    if (chart == ChartId::None) return false;
    // Some systems turn a wheel held with a modifier into a horizontal one.
    const QPoint angle = event.angleDelta();
    // One notch up (120) gives 0.8, so the range narrows to 80% around the pointer; one notch down
    // (-120) gives 1.25. Deltas are clamped to ±2400, at most 20 notches at once.
    const double factor = WheelZoomFactor(angle.y() != 0 ? angle.y() : angle.x());
    if (event.modifiers() & Qt::ShiftModifier) {
        SetViews(ZoomValue(m_views, drawn, chart, position.y(), factor));
    } else {
        SetViews(ZoomTime(m_views, drawn, chart, position.x(), factor, Fit()));
    }
    return true;
}

bool ChartInteraction::Press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    const QPoint position = event.position().toPoint();
    const ChartMappings& drawn = m_hooks.drawing();
    const ChartId chart = ChartAt(drawn, position.x(), position.y());
    // A left press outside the charts is still used, but starts no drag.
    if (chart == ChartId::None) return true;
    m_dragChart = chart;
    m_dragStart = position;
    // Each Move pans from these by the whole travel since the press, so moves do not add up, and
    // pixels are read through the drawing the press was made on.
    m_viewsAtPress = m_views;
    m_drawnAtPress = drawn;
    m_hooks.grabChanged(true);
    return true;
}

bool ChartInteraction::Move(const QMouseEvent& event) {
    const QPoint position = event.position().toPoint();
    m_bPointerInside = true;
    m_lastPointer = position;
    // The button check stops a pan when the left button was let go without a Release reaching this
    // object.
    if (m_dragChart != ChartId::None && (event.buttons() & Qt::LeftButton)) {
        const QPoint travel = position - m_dragStart;
        // Not moved (yet): the view stays automatic if it was.
        if (!travel.isNull()) {
            // For example, a press at x=100 and a move to x=130 shift time by -30/xFactor: earlier
            // times come into view.
            SetViews(
                Pan(m_viewsAtPress, m_drawnAtPress, m_dragChart, travel.x(), travel.y(), Fit()));
        }
    }
    UpdateReadout(position);
    return true;
}

bool ChartInteraction::Release(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    EndDrag();
    return true;
}

bool ChartInteraction::DoubleClick(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    // The press before a double-click began a drag; Reset ends it through EndDrag.
    Reset();
    return true;
}

bool ChartInteraction::Key(const QKeyEvent& event) {
    // The keypad's keys count as the others; Shift is how some layouts reach '+'.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool shifted = modifiers == Qt::ShiftModifier;
    const int key = event.key();
    if (key == Qt::Key_Home && plain) {
        Reset();
        return true;
    }
    if ((key == Qt::Key_Plus && (plain || shifted)) || (key == Qt::Key_Equal && shifted)) {
        // The same factors as the wheel: 0.8 for + and 1.25 for −.
        return ZoomTimeByKey(WheelZoomFactor(kWheelNotch));
    }
    if (key == Qt::Key_Minus && plain) return ZoomTimeByKey(WheelZoomFactor(-kWheelNotch));
    // Arrow and page keys act only without modifiers; anything else goes back to the widget.
    if (!plain) return false;
    switch (key) {
        // Positive counts show earlier times: Left and Page Up move back, Right and Page Down
        // forward.
        case Qt::Key_Left: return PanTimeByKey(0.1);
        case Qt::Key_Right: return PanTimeByKey(-0.1);
        case Qt::Key_PageUp: return PanTimeByKey(1.0);
        case Qt::Key_PageDown: return PanTimeByKey(-1.0);
        default: return false;
    }
}

ChartId ChartInteraction::KeyChart(const ChartMappings& drawn) {
    // Time is shared: either chart's drawing serves, the impedance chart's first.
    if (drawn.impedance.drawn) return ChartId::Impedance;
    if (drawn.phase.drawn) return ChartId::Phase;
    return ChartId::None;
}

bool ChartInteraction::ZoomTimeByKey(double factor) {
    const ChartMappings& drawn = m_hooks.drawing();
    const ChartId chart = KeyChart(drawn);
    if (chart == ChartId::None) return false;
    const CRect& plot = MappingOf(drawn, chart).plot;
    // The middle pixel of the plot, by integer division: a plot from 40 to 640 zooms around column
    // 340.
    SetViews(ZoomTime(m_views, drawn, chart, (plot.left + plot.right) / 2, factor, Fit()));
    // The pointer has not moved, but the sample under it may have.
    RefreshReadout();
    return true;
}

bool ChartInteraction::PanTimeByKey(double views) {
    const ChartMappings& drawn = m_hooks.drawing();
    const ChartId chart = KeyChart(drawn);
    if (chart == ChartId::None) return false;
    const CRect& plot = MappingOf(drawn, chart).plot;
    // As a drag to the right by that share of the plot: earlier times come into view.
    const int dx = static_cast<int>(std::lround(views * (plot.right - plot.left)));
    // Pans from the present views and drawing, not the press state; dy is 0, so the value axes are
    // only refit to the new times.
    SetViews(Pan(m_views, drawn, chart, dx, 0, Fit()));
    RefreshReadout();
    return true;
}

void ChartInteraction::Enter(const QPoint& position) {
    m_bPointerInside = true;
    m_lastPointer = position;
    UpdateReadout(position);
}

void ChartInteraction::Leave() {
    m_bPointerInside = false;
    // After Leave, RefreshReadout does nothing until Enter, Move or Wheel marks the pointer as
    // inside again.
    SetReadout(QString());
}

void ChartInteraction::RefreshReadout() {
    if (m_bPointerInside) UpdateReadout(m_lastPointer);
}

void ChartInteraction::UpdateReadout(const QPoint& position) {
    const ChartMappings& drawn = m_hooks.drawing();
    const ChartId chart = ChartAt(drawn, position.x(), position.y());
    const SampleSeries samples = m_hooks.samples();
    // The readout is empty off the charts and when there are no samples.
    if (chart == ChartId::None || samples.count < 1) {
        SetReadout(QString());
        return;
    }
    // The markAt hook is optional; when it is set, a mark under the pointer wins over the nearest
    // sample.
    if (m_hooks.markAt) {
        const QString mark = m_hooks.markAt(MappingOf(drawn, chart), position.x());
        if (!mark.isEmpty()) {
            SetReadout(mark);
            return;
        }
    }
    // The pointer's column, as minutes on the chart's time axis.
    const double minutes = MappingOf(drawn, chart).DataX(position.x());
    const SampleColumn values = chart == ChartId::Phase ? samples.phase : samples.impedance;
    // The phase chart reads the phase column, and the impedance chart the impedance column.
    const int i = NearestSampleByTime(samples.timeMinutes, samples.count, minutes,
                                      m_hooks.samplesSorted(), values);
    // A negative index means no sample was chosen.
    if (i < 0) {
        SetReadout(QString());
        return;
    }
    const std::optional<long long> start =
        m_hooks.runStartUtcMs ? m_hooks.runStartUtcMs() : std::nullopt;
    SetReadout(QString::fromStdString(
        FormatSampleReadout(chart, samples.timeMinutes[i], values[i], start)));
}

void ChartInteraction::SetReadout(const QString& text) {
    // An unchanged text is not reported again, so readoutChanged fires only on real changes.
    if (text == m_strReadout) return;
    m_strReadout = text;
    m_hooks.readoutChanged(m_strReadout);
}
