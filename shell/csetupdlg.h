#pragma once
// The settings dialog "系统设置": data directory (chosen only through the folder button) and the
// days order data is kept. OK leaves the values in dataDir()/days(); the caller applies them.
#include <QDialog>

class QLineEdit;
class QPushButton;

class CSetupDlg : public QDialog
{
    Q_OBJECT
public:
    CSetupDlg(const QString &dataDir, int days, QWidget *parent = nullptr);

    QString dataDir() const { return m_dataDir; }
    int days() const { return m_days; }

    QLineEdit *dataDirEdit() const { return m_dirEdit; }
    QLineEdit *daysEdit() const { return m_daysEdit; }
    QPushButton *folderButton() const { return m_folderButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    void chooseFolder();
    void accept() override;

private:
    void setShownDir(const QString &dir);

    QString m_dataDir;
    int m_days;
    QLineEdit *m_dirEdit;
    QLineEdit *m_daysEdit;
    QPushButton *m_folderButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
