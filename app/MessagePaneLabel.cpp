#include "MessagePaneLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {
// Below this the pane would show nothing readable; the bar then cuts it like any widget.
constexpr int kMinWidth = 40;
}  // namespace

MessagePaneLabel::MessagePaneLabel(const QString& text, QWidget* pParent) : QLabel(text, pParent) {
    // The pane draws its own lines; QLabel's word wrap would ask the window for a height
    // from a guessed width and could make the window itself grow.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

MessagePaneLabel::Lines MessagePaneLabel::Wrapped(int width) const {
    Lines result;
    const QString all = text();
    if (all.isEmpty()) return result;
    width = std::max(width, 1);
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
        result.lines.append(all.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (result.lines.size() > kMaxLines) {
        result.lines = result.lines.mid(0, kMaxLines - 1);
        result.lines.append(
            fontMetrics().elidedText(all.mid(starts[kMaxLines - 1]), Qt::ElideRight, width));
        result.cut = true;
    }
    return result;
}

int MessagePaneLabel::HeightFor(int lineCount) const {
    const QMargins margins = contentsMargins();
    return std::max(1, lineCount) * fontMetrics().lineSpacing() + margins.top() + margins.bottom() +
           2 * margin();
}

QSize MessagePaneLabel::sizeHint() const {
    // Before the bar has given the pane a width, the text is asked for on one line.
    const int width = contentsRect().width();
    const int lines = width < kMinWidth ? 1 : static_cast<int>(Wrapped(width).lines.size());
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * margin(), HeightFor(lines));
}

QSize MessagePaneLabel::minimumSizeHint() const { return QSize(kMinWidth, sizeHint().height()); }

bool MessagePaneLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && IsCut()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void MessagePaneLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Lines shown = Wrapped(area.width());
    const int spacing = fontMetrics().lineSpacing();
    // Centred in the pane as a one-line label is.
    int y = area.top() +
            std::max(0, (area.height() - static_cast<int>(shown.lines.size()) * spacing) / 2);
    for (const QString& line : shown.lines) {
        painter.drawText(QRect(area.left(), y, area.width(), spacing),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += spacing;
    }
}

void MessagePaneLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Another width may need another number of lines: the bar is asked to lay out again.
    if (sizeHint().height() != height()) updateGeometry();
}
