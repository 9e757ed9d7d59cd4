#pragma once
// View > Serve on the Network...: where to serve the run's page, Start and Stop, and once
// serving, the address to open and the token. Nothing of it is remembered: serving is asked
// for each time the program runs.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class WindowServing;

class ServeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServeDialog(WindowServing& serving, QWidget* parent = nullptr);

    // Starts serving at the address and port the fields hold (the button's action).
    void OnStart();
    void OnStop();

    QLineEdit* AddressField() const { return m_pAddress; }
    QSpinBox* PortField() const { return m_pPort; }
    // The address to open (with the token when one is needed), or why serving failed.
    QString UrlText() const;
    QString TokenText() const;

private:
    void ShowState();

    WindowServing& m_serving;
    QLineEdit* m_pAddress = nullptr;
    QSpinBox* m_pPort = nullptr;
    QLineEdit* m_pCert = nullptr;
    QLineEdit* m_pKey = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QLineEdit* m_pUrl = nullptr;
    QLineEdit* m_pToken = nullptr;
    QLabel* m_pNote = nullptr;
};
