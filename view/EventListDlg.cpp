/*
 * Lists one run's event marks and lets the user add, edit and delete them. Each action builds a
 * changed copy of m_events, Apply orders it through InsertEvent and hands it to the save callback,
 * and only when that succeeds replaces m_events; Fill then rebuilds the rows from m_events. Rows
 * are added in the order of m_events, so a row index is also an index into that vector.
 */
#include "EventListDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "EventNoteDlg.h"
#include "EventReadout.h"
#include "UiPrompts.h"
#include "measure/DurationText.h"
#include "measure/IsoTime.h"

CEventListDlg::CEventListDlg(std::vector<RunRecord::Event> events, long long startedUtcMs,
                             const QString& runName, Save save, QWidget* pParent)
    : QDialog(pParent),
      m_events(std::move(events)),
      m_nStartedUtcMs(startedUtcMs),
      m_pfnSave(std::move(save)),
      m_pList(new QTreeWidget(this)),
      m_pAdd(new QPushButton(QStringLiteral("&Add..."), this)),
      m_pEdit(new QPushButton(QStringLiteral("&Edit..."), this)),
      m_pDelete(new QPushButton(QStringLiteral("&Delete"), this)) {
    setWindowTitle(QStringLiteral("Events - %1").arg(runName));
    m_pList->setColumnCount(3);
    m_pList->setHeaderLabels(
        {QStringLiteral("Elapsed"), QStringLiteral("Clock time"), QStringLiteral("Note")});
    m_pList->setRootIsDecorated(false);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setMinimumWidth(520);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pEdit);
    buttons->addWidget(m_pDelete);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_pList, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);
    connect(m_pAdd, &QPushButton::clicked, this, &CEventListDlg::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CEventListDlg::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CEventListDlg::OnDelete);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CEventListDlg::OnEdit);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
        m_pEdit->setEnabled(Selected() >= 0);
        m_pDelete->setEnabled(Selected() >= 0);
    });
    // Starts on the first mark, or with nothing current when the run has none, which leaves Edit
    // and Delete disabled.
    Fill(m_events.empty() ? -1 : 0);
}

void CEventListDlg::Fill(int select) {
    m_pList->clear();
    for (const RunRecord::Event& event : m_events) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, QString::fromStdString(FormatElapsedClock(event.tSeconds)));
        // ClockTimeOfMark takes minutes, so seconds are divided by 60: 741 s is 12.35 min, the
        // start plus 741000 ms.
        item->setText(1, QString::fromStdString(FormatLocalTimeOfDay(
                             ClockTimeOfMark(m_nStartedUtcMs, event.tSeconds / 60.0))));
        item->setText(2, QString::fromStdString(event.text));
    }
    m_pList->resizeColumnToContents(0);
    m_pList->resizeColumnToContents(1);
    // An out-of-range index, such as -1 once the list is empty, selects nothing.
    if (select >= 0 && select < m_pList->topLevelItemCount()) {
        m_pList->setCurrentItem(m_pList->topLevelItem(select));
    }
    m_pEdit->setEnabled(Selected() >= 0);
    m_pDelete->setEnabled(Selected() >= 0);
}

int CEventListDlg::Selected() const {
    const QTreeWidgetItem* item = m_pList->currentItem();
    return item ? m_pList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

bool CEventListDlg::AskMark(const QString& title, RunRecord::Event* event) {
    const QString when = QStringLiteral("of the run started %1")
                             .arg(QString::fromStdString(FormatLocal(m_nStartedUtcMs)));
    CEventNoteDlg dialog(when, true, this);
    dialog.setWindowTitle(title);
    dialog.SetMinutes(event->tSeconds / 60.0);
    dialog.SetNote(QString::fromStdString(event->text));
    if (dialog.exec() != QDialog::Accepted) return false;
    // Rounds to whole milliseconds: 12.346 min times 60 is 740.76 s, and the rounding drops any
    // floating error the product carries.
    event->tSeconds = std::round(dialog.Minutes() * 60.0 * 1000.0) / 1000.0;
    // The clock time is recomputed so it agrees with the new elapsed time.
    event->utcMs = ClockTimeOfMark(m_nStartedUtcMs, event->tSeconds / 60.0);
    event->text = dialog.Note();
    return true;
}

bool CEventListDlg::Apply(std::vector<RunRecord::Event> changed) {
    std::vector<RunRecord::Event> ordered;
    // Each event goes through InsertEvent into an empty vector, so an appended or edited mark
    // lands in its place among the others.
    for (RunRecord::Event& event : changed) InsertEvent(ordered, std::move(event));
    std::string error;
    // Nothing is replaced before the save succeeds, so on failure m_events and the rows still show
    // the old list.
    if (!m_pfnSave(ordered, &error)) {
        QMessageBox::warning(this, QString::fromLatin1(kAppName),
                             QStringLiteral("The marks could not be saved; they stay as they "
                                            "were.\n\n%1")
                                 .arg(QString::fromStdString(error)));
        return false;
    }
    m_events = std::move(ordered);
    return true;
}

void CEventListDlg::OnAdd() {
    RunRecord::Event event;
    const int at = Selected();
    // A new mark starts at the selected mark's time, else at the Event's default.
    if (at >= 0) event.tSeconds = m_events[at].tSeconds;
    if (!AskMark(QStringLiteral("Add Event"), &event)) return;
    std::vector<RunRecord::Event> changed = m_events;
    changed.push_back(event);
    if (!Apply(std::move(changed))) return;
    int select = 0;
    // The new mark is found again after ordering by time and note; with equal marks the last match
    // wins, and without a match the first row is selected.
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        if (m_events[i].tSeconds == event.tSeconds && m_events[i].text == event.text) {
            select = static_cast<int>(i);
        }
    }
    Fill(select);
}

void CEventListDlg::OnEdit() {
    const int at = Selected();
    if (at < 0) return;
    RunRecord::Event event = m_events[at];
    if (!AskMark(QStringLiteral("Edit Event"), &event)) return;
    std::vector<RunRecord::Event> changed = m_events;
    // Removed and re-added so Apply can move it by its new time; the selection then stays on the
    // old row index, which need not hold the edited mark.
    changed.erase(changed.begin() + at);
    changed.push_back(event);
    if (Apply(std::move(changed))) Fill(at);
}

void CEventListDlg::OnDelete() {
    const int at = Selected();
    if (at < 0) return;
    std::vector<RunRecord::Event> changed = m_events;
    changed.erase(changed.begin() + at);
    // Keeps the same row selected, or the new last one when the last was deleted.
    if (Apply(std::move(changed))) Fill(std::min(at, static_cast<int>(m_events.size()) - 1));
}
