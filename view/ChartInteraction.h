#pragma once
// ChartInteraction: how a person looks at the two charts. The wheel zooms time on both
// charts (Shift: the value axis of the chart under the pointer), a drag pans, a double-click
// or Home returns to the automatic view, and the sample under the pointer is read out. From
// the keyboard: + and − zoom time around the middle, ← and → move it by a tenth of the view,
// Page Up and Page Down by a whole view (Up: earlier).
//
// It holds the zoom, the drag and the readout and takes the widget's input events; the
// widget paints what Views() says. What it needs of the widget comes through Hooks, so it
// knows nothing of the widget and the widget nothing of its state.

#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

#include "ChartNavigation.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

class ChartInteraction {
public:
    struct Hooks {
        // The charts as last drawn at the widget's present size: pointer positions are read
        // through the drawing the user sees.
        std::function<const ChartMappings&()> drawing;
        // The samples the charts show, and whether their times never decrease.
        std::function<SampleSeries()> samples;
        std::function<bool()> samplesSorted;
        // The views changed: the widget repaints.
        std::function<void()> viewsChanged;
        // The readout changed (empty: nothing under the pointer).
        std::function<void(const QString&)> readoutChanged;
        // A drag took hold of a chart (true) or let go (false): the pointer's shape.
        std::function<void(bool grabbing)> grabChanged;
        // The calendar start of the run shown (milliseconds since 1970 UTC), when known: the
        // readout gives the clock time too.
        std::function<std::optional<long long>()> runStartUtcMs;
        // Words for an event mark at pixel column x of a drawn chart, empty when none is
        // there: a mark under the pointer is read out instead of the nearest sample.
        std::function<QString(const ChartMapping& chart, int x)> markAt;
    };

    explicit ChartInteraction(Hooks hooks) : m_hooks(std::move(hooks)) {}

    const ChartViews& Views() const { return m_views; }
    const QString& Readout() const { return m_strReadout; }

    // Back to the automatic view (the axis kind stays), ending any drag.
    void Reset();
    void SetLogImpedanceAxis(bool on);
    // Other samples are shown: the readout goes until the pointer moves again.
    void ClearReadout() { SetReadout(QString()); }
    // After a paint: the picture under a resting pointer may have changed (zoom, a reading).
    void RefreshReadout();

    // The widget's events; each returns whether it was used (else the widget passes it on).
    bool Wheel(const QWheelEvent& event);
    bool Press(const QMouseEvent& event);
    bool Move(const QMouseEvent& event);
    bool Release(const QMouseEvent& event);
    bool DoubleClick(const QMouseEvent& event);
    bool Key(const QKeyEvent& event);
    void Enter(const QPoint& position);
    void Leave();

private:
    // One notch of a mouse wheel, in eighths of a degree: what + and − zoom by.
    static constexpr int kWheelNotch = 120;

    // The chart whose drawing the keys read time through; None when neither is drawn.
    static ChartId KeyChart(const ChartMappings& drawn);
    // Zooms time on both charts around the middle by factor, as the wheel does.
    bool ZoomTimeByKey(double factor);
    // Moves time on both charts by views widths of the view: positive shows earlier times.
    bool PanTimeByKey(double views);
    void SetViews(const ChartViews& views);
    // What a time zoom or pan fits the value axes to: the samples shown.
    FitSamples Fit() const { return {m_hooks.samples(), m_hooks.samplesSorted()}; }
    void SetReadout(const QString& text);
    void UpdateReadout(const QPoint& position);
    void EndDrag();

    Hooks m_hooks;
    ChartViews m_views;
    QString m_strReadout;
    bool m_bPointerInside = false;
    QPoint m_lastPointer;
    // A drag in progress: the chart grabbed, where, and the view and drawing then.
    ChartId m_dragChart = ChartId::None;
    QPoint m_dragStart;
    ChartViews m_viewsAtPress;
    ChartMappings m_drawnAtPress;
};
