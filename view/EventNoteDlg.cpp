/*
 * Dialog asking for an event note and, when editTime is set, the mark's time in minutes. The note
 * is checked only on OK: accept runs CheckEventNote and either shows the problem beneath the field
 * and stays open, or stores the checked text for Note and closes. Without editTime there is no
 * minutes field, so SetMinutes does nothing and Minutes gives 0.
 */
#include "EventNoteDlg.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "measure/EventNote.h"

namespace {
// A run of a year in minutes, and some: the longest time a mark can be set to.
constexpr double kMaxMinutes = 1.0e6;
// Minimum width of the note field, in average character widths.
constexpr int kNoteFieldChars = 48;
}  // namespace

CEventNoteDlg::CEventNoteDlg(const QString& when, bool editTime, QWidget* pParent)
    : QDialog(pParent),
      m_pNoteEdit(new QLineEdit(this)),
      m_pProblem(new QLabel(this)),
      m_pOk(nullptr) {
    setWindowTitle(QStringLiteral("Mark Event"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Event %1").arg(when), this));
    auto* form = new QFormLayout;
    if (editTime) {
        m_pMinutes = new QDoubleSpinBox(this);
        m_pMinutes->setRange(0.0, kMaxMinutes);
        // Three decimals of a minute are steps of 0.06 s; the caller rounds the time to
        // milliseconds.
        m_pMinutes->setDecimals(3);
        m_pMinutes->setSuffix(QStringLiteral(" min"));
        form->addRow(QStringLiteral("&Time since start:"), m_pMinutes);
    }
    m_pNoteEdit->setMinimumWidth(m_pNoteEdit->fontMetrics().averageCharWidth() * kNoteFieldChars);
    m_pNoteEdit->setPlaceholderText(QStringLiteral("what happened (may stay empty)"));
    form->addRow(QStringLiteral("&Note:"), m_pNoteEdit);
    layout->addLayout(form);
    m_pProblem->setWordWrap(true);
    m_pProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_pProblem->hide();
    layout->addWidget(m_pProblem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEventNoteDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEventNoteDlg::reject);
    layout->addWidget(buttons);
    m_pNoteEdit->setFocus(Qt::OtherFocusReason);
}

void CEventNoteDlg::SetNote(const QString& note) { m_pNoteEdit->setText(note); }

void CEventNoteDlg::SetMinutes(double minutes) {
    if (m_pMinutes) m_pMinutes->setValue(minutes);
}

double CEventNoteDlg::Minutes() const { return m_pMinutes ? m_pMinutes->value() : 0.0; }

void CEventNoteDlg::accept() {
    const EventNoteCheck check =
        CheckEventNote(m_pNoteEdit->text().toStdString(), NoteLineBreaks::Refuse);
    if (!check.ok) {
        m_pProblem->setText(QString::fromStdString(check.problem));
        m_pProblem->show();
        // Focus goes back to the note so it can be corrected at once.
        m_pNoteEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Note returns the checked text rather than the field's, so it is exactly what passed the
    // check.
    m_strNote = check.text;
    QDialog::accept();
}
