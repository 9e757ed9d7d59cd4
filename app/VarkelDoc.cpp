/*
 * Tracks which run file the window shows and under which name the document is saved, and turns
 * New, Open, Save, Save As and a recorded run's start and end into changes of that state.
 * m_strPathName is the name in the title and recent list, and m_strRunFile is the file whose lines
 * are the content. These differ while a run is recorded: the name is the data file, and the
 * content is empty until the run ends. Loading goes through OnOpenDocument and saving through
 * OnSaveDocument. The *WithReport wrappers turn their failures into warnings, and signals tell the
 * window of each change.
 */
#include "VarkelDoc.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "RecentFileList.h"
#include "measure/RunRecord.h"
#include "platform/SafeFileWrite.h"
#include "view/RecordedRun.h"
#include "view/UiPrompts.h"

namespace {
std::string S(const QString& s) { return s.toStdString(); }

// Absolute paths keep the recent list and the comparison in OnRunEnded independent of the working
// directory; empty stays empty, so an untitled document has no name.
QString Absolute(const QString& path) {
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// readFailed means the file could not be read at all, so only the reason is given; otherwise its
// content was refused as data.
QString DescribeRefusal(const QString& path, const RecordedRunLoad& load) {
    const QString reason = QString::fromStdString(load.error);
    if (load.readFailed) return path + QStringLiteral(": ") + reason;
    return path + QStringLiteral(" is not a data file of seven numbers per line: ") + reason;
}
}  // namespace

CVarkelDoc::CVarkelDoc(UiPrompts& prompts, RecentFileList* recent, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_pRecent(recent) {}

CVarkelDoc::~CVarkelDoc() = default;

QString CVarkelDoc::Title() const {
    return m_strPathName.isEmpty() ? QStringLiteral("Untitled")
                                   : QFileInfo(m_strPathName).fileName();
}

// A named path is added to the recent list and announced; an empty one, as after New, only
// retitles the window to Untitled.
void CVarkelDoc::SetPathName(const QString& path) {
    m_strPathName = Absolute(path);
    if (m_pRecent && !m_strPathName.isEmpty()) {
        m_pRecent->Add(m_strPathName);
        emit recentFilesChanged();
    }
    emit titleChanged(Title());
}

// The view is told only when the run object changes: a saved copy keeps the same shared run, so
// the charts are not reloaded while the run file moves to the copy.
void CVarkelDoc::SetContent(const QString& runFile, std::shared_ptr<const RecordedRun> opened) {
    m_strRunFile = Absolute(runFile);
    if (opened == m_pOpenedRun) return;
    m_pOpenedRun = std::move(opened);
    emit shownRunChanged(m_pOpenedRun);
}

bool CVarkelDoc::OnNewDocument() {
    m_bRecording = false;
    SetContent(QString(), nullptr);
    SetPathName(QString());
    return true;
}

bool CVarkelDoc::OnOpenDocument(const QString& path, QString* error) {
    // The core takes names as UTF-8 (measure/FileSystem.h); QFile::encodeName would give the
    // ANSI code page on Windows, which cannot spell every name.
    const RecordedRunLoad load = LoadRecordedRun(S(path));
    if (!load.run) {
        if (error) *error = DescribeRefusal(path, load);
        return false;
    }
    m_bRecording = false;
    SetContent(path, load.run);
    SetPathName(path);
    return true;
}

// Recording refuses. With no content or an empty run file, the result is an empty file where none
// exists, or a kept existing empty one; a file that holds data is refused as NothingToSave. Saving
// to the file already shown only renames. Anything else copies the data file and its record.
CVarkelDoc::SaveResult CVarkelDoc::OnSaveDocument(const QString& path, QString* error) {
    if (m_bRecording) return SaveResult::Recording;
    const QFileInfo target(path);
    const QFileInfo content(m_strRunFile);
    if (m_strRunFile.isEmpty() || (content.exists() && content.size() == 0)) {
        // Nothing but an empty file to write: never over one that holds anything.
        if (target.exists() && target.size() > 0) return SaveResult::NothingToSave;
        if (!target.exists()) {
            QFile file(path);
            // NewOnly fails if a file appeared after the exists check, so this never truncates
            // one.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                if (error) *error = path + QStringLiteral(": ") + file.errorString();
                return SaveResult::Failed;
            }
        }
        SetPathName(path);
        return SaveResult::Saved;
    }
    if (IsSameFile(m_strRunFile, path)) {
        SetPathName(path);
        return SaveResult::Unchanged;
    }
    if (!CopyFileSafely(m_strRunFile, path, error)) return SaveResult::Failed;
    // The run's record goes with it: without it the copy would lose its start time and
    // outages. A stale record of another run beside the copy would describe other lines.
    const QString record = QString::fromStdString(RunRecordPath(m_strRunFile.toStdString()));
    const QString copiedRecord = QString::fromStdString(RunRecordPath(path.toStdString()));
    if (QFileInfo::exists(record)) {
        if (!CopyFileSafely(record, copiedRecord, error)) return SaveResult::Failed;
    } else if (QFileInfo::exists(copiedRecord) && !QFile::remove(copiedRecord)) {
        if (error)
            *error = copiedRecord + QStringLiteral(
                                        ": could not remove the record of "
                                        "another run");
        return SaveResult::Failed;
    }
    // From now on the copy is the document, as after Save As in any program.
    SetContent(path, m_pOpenedRun);
    SetPathName(path);
    return SaveResult::Saved;
}

bool CVarkelDoc::OpenWithReport(const QString& path) {
    QString error;
    // A week's run takes a moment to read.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool opened = OnOpenDocument(path, &error);
    QGuiApplication::restoreOverrideCursor();
    if (opened) return true;
    m_prompts.ShowWarning(
        kAppName, S(QStringLiteral("Can't open %1.").arg(QFileInfo(path).fileName())), S(error));
    return false;
}

void CVarkelDoc::OpenFile(const QString& path) { OpenWithReport(path); }

void CVarkelDoc::OnFileOpen() {
    const QString path = QString::fromStdString(m_prompts.AskDocumentOpenName());
    if (path.isEmpty()) return;
    OpenWithReport(path);
}

void CVarkelDoc::OnOpenRecentFile(int index) {
    // The index is checked against the current entries, and a file that fails to open leaves the
    // list so it is not offered again.
    if (!m_pRecent || index < 0 || index >= m_pRecent->Entries().size()) return;
    const QString path = m_pRecent->Entries()[index];
    if (OpenWithReport(path)) return;
    m_pRecent->Remove(path);
    emit recentFilesChanged();
}

void CVarkelDoc::SaveWithReport(const QString& path) {
    QString error;
    switch (OnSaveDocument(path, &error)) {
        case SaveResult::Saved:
        case SaveResult::Unchanged: return;
        case SaveResult::NothingToSave:
            m_prompts.ShowWarning(kAppName, "There is nothing to save.",
                                  S(QStringLiteral("No run with readings is open, and %1 already "
                                                   "holds data; it has been left as it was.")
                                        .arg(path)));
            return;
        case SaveResult::Recording:
            m_prompts.ShowWarning(kAppName, "The run is still being recorded.",
                                  S(QStringLiteral("Stop the measurement, then save a copy of %1.")
                                        .arg(m_strPathName)));
            return;
        case SaveResult::Failed:
            m_prompts.ShowWarning(kAppName, "Failed to save document.", S(error));
            return;
    }
}

void CVarkelDoc::OnFileSave() {
    // While recording, Save and Save As ask for no name: OnSaveDocument returns Recording, and the
    // user is told to stop the measurement first.
    if (m_bRecording) {
        SaveWithReport(m_strPathName);
        return;
    }
    QString path = m_strPathName;
    if (path.isEmpty()) path = QString::fromStdString(m_prompts.AskDocumentSaveName());
    if (path.isEmpty()) return;
    SaveWithReport(path);
}

void CVarkelDoc::OnFileSaveAs() {
    if (m_bRecording) {
        SaveWithReport(m_strPathName);
        return;
    }
    const QString path = QString::fromStdString(m_prompts.AskDocumentSaveName());
    if (path.isEmpty()) return;
    SaveWithReport(path);
}

void CVarkelDoc::OnRunStarted(const QString& dataFile) {
    // The run file stays empty until the run ends, so anything saved in between is refused, never
    // written as an empty file.
    SetContent(QString(), nullptr);
    m_bRecording = true;
    SetPathName(dataFile);
}

void CVarkelDoc::OnRunEnded(const QString& dataFile) {
    // A run this document no longer follows is ignored: after New during a measurement
    // m_bRecording is false, so that run's end changes nothing.
    if (!m_bRecording || m_strPathName != Absolute(dataFile)) return;
    m_bRecording = false;
    // The opened run stays null, so no shownRunChanged is sent and the view keeps the live run.
    m_strRunFile = m_strPathName;
}
