#pragma once
// The unpack dialog (template 6013): a one-line wait notice shown while the template package is
// unpacked. exec() returns Accepted when the package was unpacked; the failure messages are
// TemplatePackage's.
#include <QDialog>

class QTimer;

struct UnpackDelays
{
    int startMs = 500;   // timer 7000: lets the dialog paint before the work
    int successMs = 200; // timer 5000
    int failureMs = 200; // timer 6000
};

class UnpackDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDD_UNPACK = 6013;
    static constexpr int IDC_DEFAULT_BUTTON = 6066;
    static constexpr int TIMER_UNPACK = 7000;
    static constexpr int TIMER_SUCCESS = 5000;
    static constexpr int TIMER_FAILURE = 6000;

    // `makerWeb` is the maker's address that the failure messages name.
    UnpackDlg(const QString &packageFile, const QString &templateFolder, const QString &makerWeb,
              QWidget *parent = nullptr, const UnpackDelays &delays = UnpackDelays());

    QString packageFile() const { return m_packageFile; }
    QString templateFolder() const { return m_templateFolder; }
    static QString noticeText();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Escape does not interrupt the unpacking

private:
    void runUnpack();

    QString m_packageFile;
    QString m_templateFolder;
    QString m_makerWeb;
    UnpackDelays m_delays;
    bool m_started = false;
};
