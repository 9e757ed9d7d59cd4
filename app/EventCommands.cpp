/*
 * Carries out the two event-mark commands over the view's MeasurementRun and the document's opened
 * run. MarkEvent stamps the running run first, then asks for a note, adds the mark through the
 * run, tells the view's watcher, and reloads the shown marks when the charts show that run's file.
 * EditEvents chooses whose marks the list edits: the window's own run, saved through
 * ReplaceEvents, or an opened file's record, saved through ReplaceRunRecordEvents. It refuses a
 * record still marked "running". Each save callback updates the charts only when the write
 * succeeded.
 */
#include "EventCommands.h"

#include <QFileInfo>

#include <cmath>
#include <string>

#include "VarkelDoc.h"
#include "measure/IsoTime.h"
#include "measure/MeasurementRun.h"
#include "measure/RunRecordReader.h"
#include "platform/SafeFileWrite.h"
#include "view/EventListDlg.h"
#include "view/EventNoteDlg.h"
#include "view/EventReadout.h"
#include "view/UiPrompts.h"
#include "view/VarkelView.h"

namespace {
// Rounds the magnitude to whole seconds and drops any sign; hours are unpadded, minutes and
// seconds two digits: 3725.4 gives "1:02:05".
QString ElapsedText(double seconds) {
    const long long whole = std::llround(std::fabs(seconds));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}
}  // namespace

void EventCommands::MarkEvent() {
    MeasurementRun& run = m_view.Run();
    // Taken before the dialog opens, so the mark keeps the moment of the command, not the moment
    // the note is confirmed.
    const MeasurementRun::EventStamp stamp = run.StampEvent();
    if (!stamp.valid) {
        m_prompts.ShowWarning(kAppName, "No run is going: there is nothing to mark now.",
                              "Measurement > Events... adds a mark to a run afterwards.");
        return;
    }
    const QString when = QStringLiteral("at %1 into the run (%2)")
                             .arg(ElapsedText(stamp.tSeconds),
                                  QString::fromStdString(FormatLocalTimeOfDay(stamp.utcMs)));
    CEventNoteDlg dialog(when, false, m_pOwner);
    // Cancel returns before AddEvent, so the stamp taken above is simply dropped.
    if (dialog.exec() != QDialog::Accepted) return;
    std::string error;
    const bool written = run.AddEvent(stamp, dialog.Note(), &error);
    // Told also when the record could not take it: the mark was made all the same.
    m_view.TellWatcherOfMark({stamp.tSeconds, stamp.utcMs, dialog.Note()}, stamp.line);
    if (!written) {
        // A mark of the running run stays in memory and goes out with the record's next write.
        m_prompts.ShowWarning(kAppName, "The mark could not be written to the run record.", error);
    }
    // Should the run have ended meanwhile and the charts show its file read back, they follow.
    if (m_doc.OpenedRun() && !m_doc.RunFile().isEmpty() &&
        IsSameFile(m_doc.RunFile(), QString::fromStdString(stamp.recordFile))) {
        // Read back from the stamp's record file and not from memory; if reading fails, the charts
        // keep the marks they already showed.
        RunRecord record;
        if (ReadRunRecord(stamp.recordFile, &record, &error)) m_view.SetShownEvents(record.events);
    }
}

void EventCommands::EditEvents() {
    MeasurementRun& run = m_view.Run();
    // True when the document has an opened recorded run whose charts are shown.
    const bool recordedShown = m_doc.OpenedRun() != nullptr;
    const QString shownFile = m_doc.RunFile();
    // The window's run counts as the one shown when no opened run is shown, or the opened file is
    // that run's own record file. With a run going and some other file open, the opened file's
    // marks are edited instead.
    const bool ownRun =
        run.HasRun() &&
        (!recordedShown ||
         (!shownFile.isEmpty() && IsSameFile(shownFile, QString::fromStdString(run.RecordFile()))));
    if (ownRun) {
        // A run without a record file name is called "this window's run" in the dialog.
        const QString name = run.RecordFile().empty()
                                 ? QStringLiteral("this window's run")
                                 : QFileInfo(QString::fromStdString(run.RecordFile())).fileName();
        CEventListDlg dialog(
            run.Record().events, run.Record().startedUtcMs, name,
            [this, &run](const std::vector<RunRecord::Event>& events, std::string* error) {
                const bool saved = run.ReplaceEvents(events, error);
                if (saved) m_view.SetShownEvents(events);
                return saved;
            },
            m_pOwner);
        dialog.exec();
        return;
    }
    // Neither the window's run nor an opened file is at hand, so nothing could be listed.
    if (!recordedShown || shownFile.isEmpty()) {
        m_prompts.ShowWarning(kAppName, "There is no run whose marks could be listed.",
                              "Start a run, or open a recorded one.");
        return;
    }
    const std::string dataFile = shownFile.toStdString();
    const QString name = QFileInfo(shownFile).fileName();
    RunRecord record;
    std::string error;
    if (!ReadRunRecord(dataFile, &record, &error)) {
        m_prompts.ShowWarning(
            kAppName,
            QStringLiteral("%1 has no run record to keep marks in.").arg(name).toStdString(),
            error);
        return;
    }
    // Refused because the other program would overwrite any change made here.
    if (record.endReason == "running") {
        m_prompts.ShowWarning(
            kAppName,
            QStringLiteral("The run in %1 is still being recorded by another program. Its marks "
                           "can be changed there, or here once that run has ended.")
                .arg(name)
                .toStdString(),
            RunRecordPath(dataFile) + ": end_reason \"running\"");
        return;
    }
    CEventListDlg dialog(
        record.events, record.startedUtcMs, name,
        [this, dataFile](const std::vector<RunRecord::Event>& events, std::string* problem) {
            const bool saved = ReplaceRunRecordEvents(dataFile, events, problem);
            if (saved) m_view.SetShownEvents(events);
            return saved;
        },
        m_pOwner);
    dialog.exec();
}
