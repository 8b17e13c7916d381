#include "cproofpdfdlg.h"

#include "editsession.h"
#include "pickers.h"
#include "prompter.h"
#include "proofexport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

namespace {
const QString kTip = QStringLiteral("提示");
const QString kTitle = QStringLiteral("导出PDF");
} // namespace

CProofPdfDlg::CProofPdfDlg(QWidget *parent) : QDialog(parent), m_export(new ProofExport(this))
{
    setObjectName(QStringLiteral("proofpdf"));
    setWindowTitle(kTitle);
    setModal(false);
    setFixedSize(360, 120);
    m_label = new QLabel(QStringLiteral("正在导出PDF……"), this);
    m_label->setGeometry(20, 14, 320, 24);
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(20, 44, 320, 22);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setGeometry(140, 78, 80, 28);
    connect(m_cancel, &QPushButton::clicked, this, &CProofPdfDlg::reject);
    connect(m_export, &ProofExport::progress, this, [this](int done, int total) {
        m_bar->setRange(0, total);
        m_bar->setValue(done);
    });
    connect(m_export, &ProofExport::finished, this, &CProofPdfDlg::onFinished);
}

QString CProofPdfDlg::defaultFileName(const QString &productName)
{
    QString name = productName;
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    name.removeIf([](QChar c) { return c < QChar(32) || bad.contains(c); });
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("相册");
    return name + QStringLiteral(".pdf");
}

CProofPdfDlg *CProofPdfDlg::exportProduct(QWidget *frame, const EditSession &session, int screenPageHeight)
{
    if (auto *running = frame->findChild<CProofPdfDlg *>(QString(), Qt::FindDirectChildrenOnly);
        running && running->m_export->isRunning()) {
        running->raise();
        running->activateWindow();
        return running;
    }
    if (session.pageCount() <= 0)
        return nullptr;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString proposed = QDir(folder).filePath(defaultFileName(session.pname()));
    QString path = pickers().saveFile(kTitle, proposed, QStringLiteral("PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return nullptr;
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    // the pages as they are now; the customer's later edits do not reach this PDF
    ProofSource source = ProofExport::snapshot(session, screenPageHeight);
    auto *dlg = new CProofPdfDlg(frame);
    dlg->m_bar->setRange(0, int(ProofExport::sheets(int(source.pages.size()), source.facing).size()));
    dlg->m_export->start(std::move(source), path);
    dlg->show();
    return dlg;
}

void CProofPdfDlg::reject()
{
    // the window stays until the worker has stopped
    if (m_export->isRunning()) {
        m_cancel->setEnabled(false);
        m_export->cancel();
        return;
    }
    QDialog::reject();
}

void CProofPdfDlg::onFinished(bool ok, bool cancelled, const QString &path)
{
    hide();
    if (ok)
        prompter().inform(kTip, QStringLiteral("PDF已导出到") + QDir::toNativeSeparators(path));
    else if (!cancelled)
        prompter().inform(kTip, QStringLiteral("PDF导出失败,无法写入文件:") + QDir::toNativeSeparators(path));
    emit ended(ok, cancelled, path);
    deleteLater();
}
