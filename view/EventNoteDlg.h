#pragma once
// CEventNoteDlg: asks for the note of an event mark, one line of at most 200 characters of
// any script, and, when the mark is set afterwards from the list of marks, its time in the
// run. A line break pasted in or a note too long is refused in the dialog, which stays open
// and says why; quotes and any script are kept as typed.

#include <QDialog>
#include <QString>

#include <string>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CEventNoteDlg : public QDialog {
    Q_OBJECT
public:
    // when: the words for the mark's moment ("at 0:12:21, 14:32:05"), shown above the note.
    // With editTime the dialog also asks for the time in minutes from the run's start.
    CEventNoteDlg(const QString& when, bool editTime, QWidget* pParent = nullptr);

    // The note as typed, and its time in minutes when asked for.
    void SetNote(const QString& note);
    void SetMinutes(double minutes);
    // After OK: the note as checked (UTF-8, trimmed) and the time.
    const std::string& Note() const { return m_strNote; }
    double Minutes() const;

    QLineEdit* NoteEdit() const { return m_pNoteEdit; }
    QLabel* ProblemLabel() const { return m_pProblem; }
    QPushButton* OkButton() const { return m_pOk; }

public slots:
    // Checks the note; a refused one stays in the field with the reason beneath it.
    void accept() override;

private:
    QLineEdit* m_pNoteEdit;
    QDoubleSpinBox* m_pMinutes = nullptr;
    QLabel* m_pProblem;
    QPushButton* m_pOk;
    std::string m_strNote;
};
