// varkel --plot: a data file's charts as a PNG image, without any display. The file is read
// whole (every line, no cap: a week at 2 s is 302,400 lines) and painted by the same call
// the window paints its back buffer with, at the size asked for.

#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <clocale>
#include <iostream>

#include "CliModes.h"
#include "MessageStream.h"
#include "QtMessages.h"
#include "app/CommandLine.h"
#include "measure/RunRecord.h"
#include "platform/SafeFileWrite.h"
#include "view/MeasurementImage.h"
#include "view/RecordedRun.h"
#include "view/RunMarks.h"

int PlotFromCommandLine(int argc, char** argv, const CommandLine& line) {
    PrefixedLineStream err(std::cerr);
    // Read first: a file that holds no run is named before any of the toolkit starts.
    const RecordedRunLoad load = LoadRecordedRun(line.plotFile);
    if (!load.run) {
        err << line.plotFile << ": " << load.error << std::endl;
        return 1;
    }
    // The clock needs the calendar start, which only the run's record knows.
    RunStart start;
    if (line.clockTime) {
        start = ReadRunStart(line.plotFile);
        if (!start.ok) {
            err << line.plotFile << ": --clock-time needs the run's start time from its run "
                << "record: " << start.error << "." << std::endl;
            return 1;
        }
    }

    // Text needs a font system, which needs a platform; none of it needs a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FilterQtMessages();
    QGuiApplication app(argc, argv);
    // Qt sets the locale from the environment; numbers stay in the "C" form.
    std::setlocale(LC_NUMERIC, "C");

    QImage image(line.width, line.height, QImage::Format_RGB32);
    if (image.isNull()) {
        err << "Can't make an image of " << line.width << " x " << line.height
            << " pixels: not enough memory." << std::endl;
        return 1;
    }
    ChartViews views;
    if (line.clockTime) {
        views.clockTime = true;
        views.clockStartUtcMs = start.startedUtcMs;
    }
    // The run record's event marks and outages, when the file has one; an outage still going
    // in a run recorded elsewhere is drawn up to now.
    const RunMarks marks = load.run->hasRecord
                               ? MarksOf(load.run->record, QDateTime::currentMSecsSinceEpoch())
                               : RunMarks();
    RenderMeasurement(image, load.run->last, SeriesOf(*load.run), views, nullptr, &marks);
    // Whole or not at all: a failed write leaves no half image behind.
    QString error;
    if (!WritePngSafely(image, QString::fromStdString(line.pngFile), &error)) {
        err << "Can't write image " << error.toStdString() << std::endl;
        return 1;
    }
    return 0;
}
