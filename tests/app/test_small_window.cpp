// The main window made narrow: the message pane wraps a long run message onto more lines
// and the status bar grows for it, shrinking back when it is short again; a message too long
// even for four lines ends in "…" and pointing at it shows all of it; the window never
// changes its own size for a message.

#include <QLabel>
#include <QStatusBar>
#include <QToolTip>
#include <QtTest>

#include "ViewFixture.h"
#include "app/MainFrame.h"
#include "app/MessagePaneLabel.h"
#include "view/VarkelView.h"

namespace {

struct FrameFixture : ViewFixture {
    FrameFixture()
        : frame(new CMainFrame(new CVarkelView(*run, readings, *store, prompts), prompts)) {}
    ~FrameFixture() { delete frame; }
    MessagePaneLabel* Pane() { return qobject_cast<MessagePaneLabel*>(frame->MessagePane()); }
    void Say(const QString& message) { emit frame->View()->runStatusChanged(message); }
    CMainFrame* frame;
};

const QString kProgress = QStringLiteral(
    "Measuring: 41 of 43 readings answered, 41 lines written, next in 2 s, data file run.txt");
const QString kWarning = QStringLiteral(
    " | No valid reply from the amplifier: the current channel's phase reply \"garbage\" "
    "holds no number | The device was gone from 03:12:09 to 03:15:21 (3 min 12 s); 42 "
    "readings missed");

// The words of the text, in order, whatever the lines they are shown on.
QString Words(const QStringList& lines) { return lines.join(' ').simplified(); }

}  // namespace

class SmallWindowTest : public QObject {
    Q_OBJECT
private slots:
    void longMessagesWrapAndTheBarFollows_data();
    void longMessagesWrapAndTheBarFollows();
    void aMessageTooLongForFourLinesEndsInASignAndShowsWhole();
};

void SmallWindowTest::longMessagesWrapAndTheBarFollows_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");  // at least
    QTest::newRow("640 wide") << 640 << 2;
    QTest::newRow("1000 wide") << 1000 << 2;
}

void SmallWindowTest::longMessagesWrapAndTheBarFollows() {
    QFETCH(int, width);
    QFETCH(int, lines);
    FrameFixture f;
    f.frame->resize(width, 480);
    f.frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.frame));
    MessagePaneLabel* pane = f.Pane();
    QVERIFY(pane);
    const int oneLineBar = f.frame->statusBar()->height();

    f.Say(kProgress + kWarning);
    QTRY_VERIFY(pane->height() >= pane->sizeHint().height());
    QCOMPARE(pane->text(), kProgress + kWarning);
    const QStringList shown = pane->ShownLines();
    QVERIFY2(shown.size() >= lines, qPrintable(shown.join('/')));
    QVERIFY(!pane->IsCut());
    QCOMPARE(Words(shown), (kProgress + kWarning).simplified());
    for (const QString& line : shown) {
        QVERIFY2(pane->fontMetrics().horizontalAdvance(line) <= pane->contentsRect().width(),
                 qPrintable(line));
    }
    QVERIFY(f.frame->statusBar()->height() > oneLineBar);
    QCOMPARE(f.frame->size(), QSize(width, 480));

    const QString shortMessage = QStringLiteral("Measuring: no reading yet, next in 2 s");
    f.Say(shortMessage);
    QTRY_COMPARE(f.frame->statusBar()->height(), oneLineBar);
    QCOMPARE(pane->ShownLines(), QStringList{shortMessage});
    QCOMPARE(f.frame->size(), QSize(width, 480));
}

void SmallWindowTest::aMessageTooLongForFourLinesEndsInASignAndShowsWhole() {
    FrameFixture f;
    f.frame->resize(640, 480);
    f.frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.frame));
    const QString endless = kProgress + kWarning + kWarning + kWarning + kWarning;
    f.Say(endless);
    MessagePaneLabel* pane = f.Pane();
    QTRY_VERIFY(pane->height() >= pane->sizeHint().height());
    const QStringList shown = pane->ShownLines();
    QCOMPARE(shown.size(), MessagePaneLabel::kMaxLines);
    QVERIFY(pane->IsCut());
    QVERIFY2(shown.last().endsWith(QChar(0x2026)), qPrintable(shown.last()));

    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), pane->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(pane, &help);
    QTRY_COMPARE(QToolTip::text(), endless);
    QCOMPARE(f.frame->size(), QSize(640, 480));
}

QTEST_MAIN(SmallWindowTest)
#include "test_small_window.moc"
