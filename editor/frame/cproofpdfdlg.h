#pragma once
// "导出PDF": the proof PDF of the open product. The customer chooses the file (the product's name
// is proposed); the pages are copied at once and the PDF is written on a worker while a small
// window shows the progress with "取消", so editing goes on meanwhile. The window closes when the
// PDF is written (the customer is told where) or when it could not be.
#include <QDialog>

class EditSession;
class ProofExport;
class QLabel;
class QProgressBar;
class QPushButton;

class CProofPdfDlg : public QDialog
{
    Q_OBJECT
public:
    // Starts the export of the session's open product over `frame`; `screenPageHeight` is the height
    // of the page rectangle the editor shows. While one runs, its window is raised instead. Nothing
    // happens when the customer cancels the file choice or the product has no pages. The window,
    // or nullptr.
    static CProofPdfDlg *exportProduct(QWidget *frame, const EditSession &session, int screenPageHeight);
    // The file name proposed for a product name: the name without characters a file name cannot
    // hold, "相册" when nothing is left, with ".pdf".
    static QString defaultFileName(const QString &productName);

    ProofExport *exporter() const { return m_export; }
    QProgressBar *progressBar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *label() const { return m_label; }

signals:
    // The export has ended and the customer was told.
    void ended(bool ok, bool cancelled, const QString &path);

private:
    explicit CProofPdfDlg(QWidget *parent);
    void onFinished(bool ok, bool cancelled, const QString &path);
    void reject() override;

    ProofExport *m_export;
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};
