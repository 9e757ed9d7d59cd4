// Measurement > Mark Event... (Ctrl+M) and Measurement > Events... in the window: a mark keeps
// the moment the command was given, also when the run stops while its note is typed; a note
// of two lines is refused in the dialog; the mark is drawn and read out; the list of marks
// edits an opened run's record and refuses one whose run is still being recorded elsewhere.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "AppFixture.h"
#include "WhenModal.h"
#include "app/CommandIds.h"
#include "measure/RunWatcher.h"
#include "view/EventListDlg.h"
#include "view/EventMarksPainter.h"
#include "view/EventNoteDlg.h"
#include "view/VarkelView.h"

namespace {
void Ticks(AppFixture& f, int count) {
    for (int i = 0; i < count; ++i) {
        f.clock.Advance(1000);
        f.app->View()->OnTimer();
    }
}

nlohmann::json Record(const std::string& dataFile) {
    return nlohmann::json::parse(ReadWholeFile(dataFile + ".json"));
}

// What a front end watching the run hears of its marks.
class MarkListener final : public RunWatcher {
public:
    struct Heard {
        RunRecord::Event mark;
        std::int64_t line;
    };
    void RunBegan(const MeasurementRun&) override {}
    void Ticked(const MeasurementRun&, const Readings&, const TickReport&) override {}
    void RunEnded(const MeasurementRun&) override {}
    void EventMarked(const MeasurementRun&, const RunRecord::Event& mark,
                     std::int64_t line) override {
        heard.push_back({mark, line});
    }
    std::vector<Heard> heard;
};

void MovePointer(QWidget* widget, const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}
}  // namespace

class EventCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void aMarkKeepsTheMomentOfTheCommandEvenIfTheRunStopsMeanwhile();
    void theListOfMarksEditsAnOpenedRunButNotOneStillRecording();
};

void EventCommandsTest::aMarkKeepsTheMomentOfTheCommandEvenIfTheRunStopsMeanwhile() {
    MarkListener listener;  // outlives the view it listens to
    AppFixture f;
    QVERIFY(f.app->InitInstance());
    CMainFrame* frame = f.app->MainFrame();
    CVarkelView* view = f.app->View();
    view->SetRunWatcher(&listener);
    view->resize(800, 500);
    QAction* mark = frame->Action(ID_MEASUREMENT_MARK_EVENT);
    QCOMPARE(mark->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QVERIFY(!mark->isEnabled());  // nothing to mark without a run

    const std::string data = f.dir.File("salt.txt");
    f.prompts.dataFileName = data;
    view->OnMeasurementStart();
    QVERIFY(mark->isEnabled());
    Ticks(f, 12);
    f.clock.Advance(345);
    const double expected =
        std::round((f.clock.Milliseconds() * 0.001 - f.app->Records().state.startTime) * 1000) /
        1000;
    const std::int64_t linesAtMark = view->Run().LinesWritten() + view->Run().LinesWaiting();
    QVERIFY(linesAtMark > 0);

    const std::string note = "added \"NaCl\" \xE2\x80\x93 0.1 M";
    WhenModal<CEventNoteDlg> dialog([&](CEventNoteDlg* d) {
        // The note takes half a minute; the run goes on and is stopped before OK.
        Ticks(f, 30);
        view->OnMeasurementStop();
        d->NoteEdit()->setText(QStringLiteral("two\nlines"));
        d->OkButton()->click();
        QVERIFY(d->isVisible());  // refused: the dialog stays, saying why
        QVERIFY(d->ProblemLabel()->isVisible());
        QVERIFY(d->ProblemLabel()->text().contains("one line"));
        d->NoteEdit()->setText(QString::fromStdString(note));
        d->OkButton()->click();
        QVERIFY(!d->isVisible());
    });
    mark->trigger();
    QVERIFY(dialog.Checked());
    QCOMPARE(f.prompts.warnings.size(), std::size_t(0));

    const nlohmann::json record = Record(data);
    QCOMPARE(record["end_reason"].get<std::string>(), std::string("stopped"));
    QCOMPARE(record["events"].size(), std::size_t(1));
    QCOMPARE(record["events"][0]["t_s"].get<double>(), expected);
    QCOMPARE(record["events"][0]["text"].get<std::string>(), note);
    // Once, as it was made: for the broker, which tells its subscribers at once.
    QCOMPARE(listener.heard.size(), std::size_t(1));
    QCOMPARE(listener.heard[0].mark.tSeconds, expected);
    QCOMPARE(listener.heard[0].mark.text, note);
    QCOMPARE(listener.heard[0].mark.utcMs, f.clock.UtcMilliseconds() - 30000);
    QCOMPARE(listener.heard[0].line, linesAtMark);

    // On both charts, in the mark's colour, and read out when pointed at.
    view->repaint();  // as the window does once the run's last reading is in
    QImage image(view->size(), QImage::Format_RGB32);
    ChartMappings drawn;
    view->Render(image, &drawn);
    for (const ChartMapping* chart : {&drawn.impedance, &drawn.phase}) {
        QVERIFY(chart->drawn);
        const int x = MarkPixel(*chart, expected / 60.0);
        const int y = (chart->plot.top + chart->plot.bottom) / 2;
        QCOMPARE(QColor(image.pixel(x, y)), QColor(208, 96, 0));
    }
    const int x = MarkPixel(drawn.phase, expected / 60.0);
    MovePointer(view, QPoint(x + 1, (drawn.phase.plot.top + drawn.phase.plot.bottom) / 2));
    QVERIFY2(view->SampleReadout().contains(QString::fromStdString(note)),
             qPrintable(view->SampleReadout()));
    QVERIFY(view->SampleReadout().contains("elapsed 0:00:12"));
}

void EventCommandsTest::theListOfMarksEditsAnOpenedRunButNotOneStillRecording() {
    AppFixture f;
    QVERIFY(f.app->InitInstance());
    const std::string data = f.dir.File("done.txt");
    std::ofstream(data) << "2 0.05 -12.5 2e-06 -40.25 25000 27.75\n"
                           "4 0.05 -12.5 2e-06 -40.25 25000 27.75\n";
    std::ofstream(data + ".json")
        << R"({"started_utc":"2026-12-11T03:00:00.000Z","custom":"kept","events":[
              {"t_s":2.5,"utc":"2026-12-11T03:00:02.500Z","text":"heater on"},
              {"t_s":3.5,"utc":"2026-12-11T03:00:03.500Z","text":"cell moved"}],
              "end_reason":"stopped"})";
    f.prompts.documentOpenName = data;
    f.app->OnFileOpen();
    QVERIFY(f.app->View()->ShownRun());
    QCOMPARE(f.app->View()->ShownMarks().events.size(), std::size_t(2));

    WhenModal<CEventListDlg> list([&](CEventListDlg* d) {
        QCOMPARE(d->List()->topLevelItemCount(), 2);
        QCOMPARE(d->List()->topLevelItem(1)->text(2), QString("cell moved"));
        d->List()->setCurrentItem(d->List()->topLevelItem(0));
        d->OnDelete();
        QCOMPARE(d->List()->topLevelItemCount(), 1);
    });
    f.app->MainFrame()->Action(ID_MEASUREMENT_EVENTS)->trigger();
    QVERIFY(list.Checked());
    const nlohmann::json record = Record(data);
    QCOMPARE(record["events"].size(), std::size_t(1));
    QCOMPARE(record["events"][0]["text"].get<std::string>(), std::string("cell moved"));
    QCOMPARE(record["custom"].get<std::string>(), std::string("kept"));
    // The charts follow the edited record.
    QCOMPARE(f.app->View()->ShownMarks().events.size(), std::size_t(1));
    // Save As carries the marks with the record.
    const std::string copy = f.dir.File("copy.txt");
    f.prompts.documentSaveName = copy;
    f.app->OnFileSaveAs();
    QCOMPARE(Record(copy)["events"], record["events"]);

    // A run another program still records: refused, and its record left alone.
    const std::string live = f.dir.File("live.txt");
    std::ofstream(live) << "2 0.05 -12.5 2e-06 -40.25 25000 27.75\n";
    const std::string running =
        R"({"started_utc":"2026-12-11T03:00:00.000Z","events":[],"end_reason":"running"})";
    std::ofstream(live + ".json") << running;
    f.prompts.documentOpenName = live;
    f.app->OnFileOpen();
    f.app->MainFrame()->Action(ID_MEASUREMENT_EVENTS)->trigger();
    QCOMPARE(f.prompts.warnings.size(), std::size_t(1));
    QVERIFY(f.prompts.warnings[0].text.find("still being recorded") != std::string::npos);
    QCOMPARE(ReadWholeFile(live + ".json"), running);
}

QTEST_MAIN(EventCommandsTest)
#include "test_event_commands.moc"
