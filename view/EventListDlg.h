#pragma once
// CEventListDlg: the event marks of one run as a list (elapsed time, clock time, note) to add
// to, edit and delete from. Every change is handed to save at once, which writes the run's
// record whole; a change that could not be saved is undone in the list and said why.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "measure/RunRecord.h"

class QPushButton;
class QTreeWidget;

class CEventListDlg : public QDialog {
    Q_OBJECT
public:
    // Saves the whole list; false with why in *error.
    using Save = std::function<bool(const std::vector<RunRecord::Event>&, std::string* error)>;

    // events: the run's marks; startedUtcMs: its time zero (a mark's clock time is counted
    // from it); runName: for the caption.
    CEventListDlg(std::vector<RunRecord::Event> events, long long startedUtcMs,
                  const QString& runName, Save save, QWidget* pParent = nullptr);

    const std::vector<RunRecord::Event>& Events() const { return m_events; }
    QTreeWidget* List() const { return m_pList; }
    QPushButton* AddButton() const { return m_pAdd; }
    QPushButton* EditButton() const { return m_pEdit; }
    QPushButton* DeleteButton() const { return m_pDelete; }

    // The buttons' work; Edit and Delete act on the selected mark.
    void OnAdd();
    void OnEdit();
    void OnDelete();

private:
    // Saves changed; on success keeps it and shows it, else keeps the list as it was.
    bool Apply(std::vector<RunRecord::Event> changed);
    void Fill(int select);
    int Selected() const;
    // Asks for a mark's note and time; false when cancelled.
    bool AskMark(const QString& title, RunRecord::Event* event);

    std::vector<RunRecord::Event> m_events;
    long long m_nStartedUtcMs;
    Save m_pfnSave;
    QTreeWidget* m_pList;
    QPushButton* m_pAdd;
    QPushButton* m_pEdit;
    QPushButton* m_pDelete;
};
