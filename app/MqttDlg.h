#pragma once
// CMqttDlg: Measurement > Publish to MQTT broker. It only turns its fields into plain values
// (MqttChoice) and checks them; the application applies them. The password field is for this
// session only: the dialog never stores it.

#include <QDialog>
#include <QString>

#include "app/mqtt/MqttSettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

struct MqttChoice {
    bool publish = false;
    QString broker;  // HOST[:PORT]
    QString topic;   // empty: varkel/<host name>/<port name>
    QString user;
    QString password;
    QString caFile;  // empty: no TLS
};

class CMqttDlg : public QDialog {
    Q_OBJECT
public:
    CMqttDlg(const MqttChoice& initial, QWidget* pParent = nullptr);

    MqttChoice Choice() const;
    // What is wrong with the fields, for a person; empty when OK may close the dialog.
    static QString Check(const MqttChoice& choice);

    void accept() override;

private:
    QCheckBox* m_pPublish;
    QLineEdit* m_pBroker;
    QLineEdit* m_pTopic;
    QLineEdit* m_pUser;
    QLineEdit* m_pPassword;
    QLineEdit* m_pCaFile;
    QLabel* m_pProblem;
};

// The choice as the program's profile keeps it (section "Mqtt"): all but the password.
MqttChoice ReadMqttChoice(const QString& profilePath);
// False when the profile cannot be written.
bool WriteMqttChoice(const QString& profilePath, const MqttChoice& choice);
// The settings a choice stands for; the password comes with it, the topic stays empty when
// the default is wanted.
MqttSettings MqttSettingsOf(const MqttChoice& choice);
