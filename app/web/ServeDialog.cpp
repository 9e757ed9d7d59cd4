/*
 * Provides the dialog that starts and stops the web service through WindowServing. The form
 * collects an address, a port and an optional certificate and key. Start hands these over as a
 * ServeRequest, and Stop ends serving. After each change ShowState redraws everything from the
 * service: it locks the form while serving and shows the address to open, the token and a note.
 * UrlText and TokenText read back what is displayed.
 */
#include "ServeDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "WindowServing.h"

ServeDialog::ServeDialog(WindowServing& serving, QWidget* parent)
    : QDialog(parent), m_serving(serving) {
    setWindowTitle(QStringLiteral("Serve on the Network"));
    // The address defaults to loopback, which the tooltip describes as reachable from this machine
    // only.
    m_pAddress = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    m_pAddress->setToolTip(QStringLiteral(
        "127.0.0.1: this machine only (reach it through an SSH tunnel); 0.0.0.0: every network "
        "of this machine, with a token"));
    m_pPort = new QSpinBox(this);
    m_pPort->setRange(0, 65535);
    // The special text replaces the number 0 in the box, so the lowest value reads as any free
    // port.
    m_pPort->setSpecialValueText(QStringLiteral("0 (any free port)"));
    m_pCert = new QLineEdit(this);
    m_pCert->setPlaceholderText(QStringLiteral("certificate (PEM) for HTTPS, optional"));
    m_pKey = new QLineEdit(this);
    m_pKey->setPlaceholderText(QStringLiteral("its key (PEM)"));
    m_pStart = new QPushButton(QStringLiteral("&Start"), this);
    m_pStop = new QPushButton(QStringLiteral("S&top"), this);
    m_pUrl = new QLineEdit(this);
    m_pUrl->setReadOnly(true);
    m_pToken = new QLineEdit(this);
    m_pToken->setReadOnly(true);
    m_pNote = new QLabel(this);
    m_pNote->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Address:"), m_pAddress);
    form->addRow(QStringLiteral("&Port:"), m_pPort);
    form->addRow(QStringLiteral("HTTPS:"), m_pCert);
    // An empty label puts the key field directly under the certificate, pairing the two.
    form->addRow(QString(), m_pKey);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pStart);
    buttons->addWidget(m_pStop);
    buttons->addStretch();
    form->addRow(buttons);
    form->addRow(QStringLiteral("Open:"), m_pUrl);
    form->addRow(QStringLiteral("Token:"), m_pToken);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pNote);
    layout->addWidget(close);

    connect(m_pStart, &QPushButton::clicked, this, &ServeDialog::OnStart);
    connect(m_pStop, &QPushButton::clicked, this, &ServeDialog::OnStop);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Sets the enabled state, the fields and the note from whatever state the service is in.
    ShowState();
}

void ServeDialog::OnStart() {
    ServeRequest request;
    // Each field is trimmed so that stray blanks around a typed address or path do not reach the
    // service.
    request.host = m_pAddress->text().trimmed().toStdString();
    request.port = m_pPort->value();
    request.certFile = m_pCert->text().trimmed().toStdString();
    request.keyFile = m_pKey->text().trimmed().toStdString();
    // A certificate without a key, or a key without a certificate, is refused before starting.
    // Giving both means HTTPS and giving neither means plain HTTP.
    if (request.certFile.empty() != request.keyFile.empty()) {
        // ShowState rewrites the note, so it runs first and the message set after it stays
        // visible.
        ShowState();
        m_pNote->setText(QStringLiteral("For HTTPS give both the certificate and its key."));
        return;
    }
    const bool started = m_serving.Start(request);
    // The same ordering applies here: the failure text from the service's Error() replaces the
    // note that ShowState just set.
    ShowState();
    if (!started) {
        m_pNote->setText(QStringLiteral("Not serving: %1.")
                             .arg(QString::fromStdString(m_serving.Service().Error())));
    }
}

void ServeDialog::OnStop() {
    // Redrawing afterwards unlocks the form and brings back the not-serving note.
    m_serving.Stop();
    ShowState();
}

QString ServeDialog::UrlText() const { return m_pUrl->text(); }
QString ServeDialog::TokenText() const { return m_pToken->text(); }

void ServeDialog::ShowState() {
    const WebService& service = m_serving.Service();
    const bool serving = service.IsServing();
    // Address, port and the HTTPS files only matter when starting, so they are locked while
    // serving.
    for (QWidget* field : {static_cast<QWidget*>(m_pAddress), static_cast<QWidget*>(m_pPort),
                           static_cast<QWidget*>(m_pCert), static_cast<QWidget*>(m_pKey)}) {
        field->setEnabled(!serving);
    }
    m_pStart->setEnabled(!serving);
    m_pStop->setEnabled(serving);
    m_pUrl->setText(serving ? QString::fromStdString(service.Url()) : QString());
    if (!serving) {
        m_pToken->clear();
        m_pNote->setText(
            QStringLiteral("Not serving. The page is read-only: it shows the run and "
                           "changes nothing."));
        return;
    }
    // An empty token is shown as an explanation rather than left as a blank field.
    m_pToken->setText(service.Token().empty() ? QStringLiteral("none needed: this machine only")
                                              : QString::fromStdString(service.Token()));
    QString note = QStringLiteral("Serving until Stop or the program ends.");
    // rfind with position 0 is a prefix test. A plain http URL combined with a token gets the
    // warning that the token travels unencrypted.
    if (!service.Token().empty() && service.Url().rfind("http://", 0) == 0) {
        note += QStringLiteral(
            " Without HTTPS the token crosses the network in clear: prefer "
            "127.0.0.1 and an SSH tunnel.");
    }
    m_pNote->setText(note);
}
