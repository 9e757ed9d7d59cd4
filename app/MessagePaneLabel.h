#pragma once
// The status bar's message pane: a label whose text wraps onto up to kMaxLines lines to
// fit its width, so a long warning stays whole in a narrow window. Text that would need
// more lines ends in "…" on the last one, and pointing at the pane shows all of it. The bar
// grows with the lines the text needs and shrinks back when it needs fewer.

#include <QLabel>
#include <QStringList>

class MessagePaneLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 4;

    explicit MessagePaneLabel(const QString& text, QWidget* pParent = nullptr);

    // The lines the text is shown in at the pane's present width.
    QStringList ShownLines() const { return Wrapped(contentsRect().width()).lines; }
    // Whether the text needs more than kMaxLines lines there, so the last one ends in "…".
    bool IsCut() const { return Wrapped(contentsRect().width()).cut; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Lines {
        QStringList lines;
        bool cut = false;
    };
    // The text broken at word boundaries (anywhere inside a word wider than width).
    Lines Wrapped(int width) const;
    int HeightFor(int lineCount) const;
};
