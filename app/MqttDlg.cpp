/*
 * Edits, checks and stores the choice of whether and where readings are published over MQTT. The
 * dialog starts from a given MqttChoice, and Choice reads its fields back. Its accept closes it
 * only once Check finds no problem, and shows the problem otherwise. ReadMqttChoice and
 * WriteMqttChoice keep the choice in an INI profile, without the password. MqttSettingsOf turns a
 * choice into the MqttSettings it stands for.
 */
#include "MqttDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/mqtt/MqttSettings.h"

CMqttDlg::CMqttDlg(const MqttChoice& initial, QWidget* pParent)
    : QDialog(pParent),
      m_pPublish(new QCheckBox(QStringLiteral("&Publish every reading to this broker"), this)),
      m_pBroker(new QLineEdit(initial.broker, this)),
      m_pTopic(new QLineEdit(initial.topic, this)),
      m_pUser(new QLineEdit(initial.user, this)),
      m_pPassword(new QLineEdit(initial.password, this)),
      m_pCaFile(new QLineEdit(initial.caFile, this)),
      m_pProblem(new QLabel(this)) {
    setWindowTitle(QStringLiteral("MQTT Broker"));
    // Names for tests and accessibility tools.
    m_pPublish->setObjectName(QStringLiteral("publish"));
    m_pBroker->setObjectName(QStringLiteral("broker"));
    m_pTopic->setObjectName(QStringLiteral("topic"));
    m_pUser->setObjectName(QStringLiteral("user"));
    m_pPassword->setObjectName(QStringLiteral("password"));
    m_pCaFile->setObjectName(QStringLiteral("caFile"));
    m_pProblem->setObjectName(QStringLiteral("problem"));
    m_pPublish->setChecked(initial.publish);
    m_pBroker->setPlaceholderText(QStringLiteral("host or host:port"));
    m_pTopic->setPlaceholderText(QStringLiteral("varkel/<host name>/<port name>"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setPlaceholderText(QStringLiteral("kept until the program ends"));
    m_pCaFile->setPlaceholderText(QStringLiteral("none: no TLS"));
    m_pProblem->setWordWrap(true);
    m_pProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    // Hidden until accept finds a problem, so the dialog opens without an empty red row.
    m_pProblem->hide();

    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file =
            QFileDialog::getOpenFileName(this, QStringLiteral("CA Certificate"), m_pCaFile->text());
        // A cancelled file dialog returns an empty name, so the field keeps what it had.
        if (!file.isEmpty()) m_pCaFile->setText(file);
    });
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_pCaFile, 1);
    caRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Broker:"), m_pBroker);
    form->addRow(QStringLiteral("&Topic prefix:"), m_pTopic);
    form->addRow(QStringLiteral("&User:"), m_pUser);
    form->addRow(QStringLiteral("Pass&word:"), m_pPassword);
    form->addRow(QStringLiteral("&CA file (TLS):"), caRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMqttDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPublish);
    layout->addLayout(form);
    layout->addWidget(new QLabel(
        QStringLiteral("Port 1883, or 8883 with a CA file. The run never waits for the broker:\n"
                       "readings wait for it in order, and the data file is always written."),
        this));
    layout->addWidget(m_pProblem);
    layout->addWidget(buttons);
}

// Every text is trimmed except the password, whose leading and trailing spaces are kept as typed.
MqttChoice CMqttDlg::Choice() const {
    MqttChoice choice;
    choice.publish = m_pPublish->isChecked();
    choice.broker = m_pBroker->text().trimmed();
    choice.topic = m_pTopic->text().trimmed();
    choice.user = m_pUser->text().trimmed();
    choice.password = m_pPassword->text();
    choice.caFile = m_pCaFile->text().trimmed();
    return choice;
}

// Returns the first problem found, with its field's name in front, checking the broker, then the
// topic prefix, then the CA file. An empty string means the choice can be used. When publishing is
// off, nothing is checked and any field may hold anything. ParseBrokerAddress is told whether a CA
// file is set and returns its own message, empty when the address parses. An empty topic prefix is
// not checked.
QString CMqttDlg::Check(const MqttChoice& choice) {
    if (!choice.publish) return {};
    MqttSettings settings;
    const std::string broker =
        ParseBrokerAddress(choice.broker.toStdString(), !choice.caFile.isEmpty(), &settings);
    if (!broker.empty()) return QStringLiteral("Broker: ") + QString::fromStdString(broker);
    if (!choice.topic.isEmpty()) {
        const std::string topic = CheckTopicPrefix(choice.topic.toStdString());
        if (!topic.empty()) return QStringLiteral("Topic prefix: ") + QString::fromStdString(topic);
    }
    // Readability is tested now, when OK is pressed; a file removed later is not seen here.
    if (!choice.caFile.isEmpty() && !QFileInfo(choice.caFile).isReadable()) {
        return QStringLiteral("CA file: %1 cannot be read.").arg(choice.caFile);
    }
    return {};
}

// On a problem the dialog stays open with the message shown. A later clean accept hides the
// message again before closing.
void CMqttDlg::accept() {
    const QString problem = Check(Choice());
    m_pProblem->setText(problem);
    m_pProblem->setVisible(!problem.isEmpty());
    if (problem.isEmpty()) QDialog::accept();
}

namespace {
// The profile's keys. There is none for the password, so it is never written to the profile and
// lasts only as long as the program.
const char* const kPublish = "Mqtt/Publish";
const char* const kBroker = "Mqtt/Broker";
const char* const kTopic = "Mqtt/Topic";
const char* const kUser = "Mqtt/User";
const char* const kCaFile = "Mqtt/CaFile";
}  // namespace

// A missing key reads as false or an empty string, and the password is left at its default. A new
// profile therefore gives a choice that does not publish.
MqttChoice ReadMqttChoice(const QString& profilePath) {
    const QSettings profile(profilePath, QSettings::IniFormat);
    MqttChoice choice;
    choice.publish = profile.value(QString::fromLatin1(kPublish), false).toBool();
    choice.broker = profile.value(QString::fromLatin1(kBroker)).toString();
    choice.topic = profile.value(QString::fromLatin1(kTopic)).toString();
    choice.user = profile.value(QString::fromLatin1(kUser)).toString();
    choice.caFile = profile.value(QString::fromLatin1(kCaFile)).toString();
    return choice;
}

bool WriteMqttChoice(const QString& profilePath, const MqttChoice& choice) {
    // The profile's folder is made first, so that QSettings can create the file in a folder that
    // does not exist yet. The sync below writes the values out, and status then reports whether
    // that write failed.
    QDir().mkpath(QFileInfo(profilePath).absolutePath());
    QSettings profile(profilePath, QSettings::IniFormat);
    profile.setValue(QString::fromLatin1(kPublish), choice.publish);
    profile.setValue(QString::fromLatin1(kBroker), choice.broker);
    profile.setValue(QString::fromLatin1(kTopic), choice.topic);
    profile.setValue(QString::fromLatin1(kUser), choice.user);
    profile.setValue(QString::fromLatin1(kCaFile), choice.caFile);
    profile.sync();
    return profile.status() == QSettings::NoError;
}

MqttSettings MqttSettingsOf(const MqttChoice& choice) {
    MqttSettings settings;
    // A choice that does not publish gives default-constructed settings; the fields' texts are not
    // read.
    if (!choice.publish) return settings;
    ParseBrokerAddress(choice.broker.toStdString(), !choice.caFile.isEmpty(), &settings);
    settings.topicPrefix = choice.topic.toStdString();
    settings.user = choice.user.toStdString();
    settings.password = choice.password.toStdString();
    settings.caFile = choice.caFile.toStdString();
    return settings;
}
