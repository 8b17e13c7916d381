#include "cpatchdlg.h"

#include "prompter.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

CPatchDlg::CPatchDlg(const PatchJob &job, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_job(job)
{
    setObjectName(QStringLiteral("CPatchDlg"));
    setWindowTitle(QStringLiteral("PatchKit"));
    const QString icon = m_job.programDir() + QStringLiteral("kovel.ico");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(busyText(), this);
    text->setObjectName(QStringLiteral("busyText"));
    layout->addWidget(text);
    setFixedSize(320, 80);
}

CPatchDlg::~CPatchDlg()
{
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void CPatchDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_worker)
        startWorker();
}

void CPatchDlg::startWorker()
{
    // The worker's messages are shown on the window's thread while the worker waits for them.
    const PatchJob::Show show = [this](const QString &caption, const QString &text) {
        QMetaObject::invokeMethod(
            this, [this, caption, text] { prompter().inform(caption, text); }, Qt::BlockingQueuedConnection);
    };
    // While the main program still runs the window says so; the busy text comes back once it
    // has ended.
    const PatchJob::Waiting waiting = [this](int looks) {
        QMetaObject::invokeMethod(this, [this, looks] {
            if (auto *text = findChild<QLabel *>(QStringLiteral("busyText")))
                text->setText(looks > 0 ? PatchJob::waitingText() : busyText());
        });
    };
    m_worker = QThread::create([this, show, waiting] {
        const PatchJob::Outcome outcome = m_job.run(show, waiting);
        QMetaObject::invokeMethod(this, [this, outcome] {
            m_outcome = outcome;
            accept();
        });
    });
    m_worker->start();
}

void CPatchDlg::contextMenuEvent(QContextMenuEvent *event)
{
    // The window has no caption and so no system menu: its about entry is here.
    QMenu menu(this);
    menu.addAction(QStringLiteral("About PatchKit..."), this, &CPatchDlg::showAbout);
    menu.exec(event->globalPos());
}

void CPatchDlg::showAbout()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("About PatchKit"), QStringLiteral("PatchKit Version 1.0"),
                    QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}
