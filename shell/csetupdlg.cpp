#include "csetupdlg.h"

#include "gbk.h"
#include "paths.h"
#include "pickers.h"
#include "prompter.h"
#include "setupsettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

CSetupDlg::CSetupDlg(const QString &dataDir, int days, QWidget *parent)
    : QDialog(parent), m_dataDir(dataDir), m_days(days)
{
    setWindowTitle(QStringLiteral("系统设置"));
    setObjectName(QStringLiteral("CSetupDlg"));

    m_dirEdit = new QLineEdit(this);
    m_dirEdit->setObjectName(QStringLiteral("dataDir"));
    m_dirEdit->setReadOnly(true);
    m_dirEdit->setMinimumWidth(320);
    m_folderButton = new QPushButton(QStringLiteral("选择目录"), this);
    // Buttons in a dialog are auto-default unless told otherwise. Switching that off here and on
    // the cancel button keeps Enter with OK, even while one of them has the focus.
    m_folderButton->setAutoDefault(false);
    m_daysEdit = new QLineEdit(QString::number(days), this);
    m_daysEdit->setObjectName(QStringLiteral("days"));
    // Nine digits at most keep typed text within an int (999999999 is below 2147483647). The
    // pattern also lets the field be empty; accept catches that case.
    m_daysEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), this));
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("编辑数据存放目录(建议选择空余空间超过50G的盘):"), this), 0, 0, 1, 2);
    grid->addWidget(m_dirEdit, 1, 0);
    grid->addWidget(m_folderButton, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("编辑数据保留天数(最少30天最多1000天):"), this), 2, 0, 1, 2);
    grid->addWidget(m_daysEdit, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(m_folderButton, &QPushButton::clicked, this, &CSetupDlg::chooseFolder);
    connect(m_okButton, &QPushButton::clicked, this, &CSetupDlg::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &CSetupDlg::reject);

    // Has to follow the creation of the widgets, because setShownDir uses both the directory field
    // and the cancel button.
    setShownDir(dataDir);
}

void CSetupDlg::setShownDir(const QString &dir)
{
    m_dirEdit->setText(dir);
    // Without a data directory the program cannot work; the dialog can still be closed by Escape.
    m_cancelButton->setEnabled(!dir.isEmpty());
}

void CSetupDlg::chooseFolder()
{
    const QString chosen = pickers().folder(SetupSettings::folderCaption(), m_dirEdit->text());
    const QString candidate = SetupSettings::candidateFolder(chosen);
    if (candidate.isEmpty()) {
        prompter().inform(QStringLiteral("提示!"), SetupSettings::badFolderMessage());
        return;
    }
    // A folder that "param.ini" cannot give back whole would be lost, or another one used, after
    // the next start.
    if (!SetupSettings::readsBackWhole(candidate)) {
        prompter().inform(QStringLiteral("提示!"), SetupSettings::unreadableFolderMessage());
        return;
    }
    setShownDir(candidate);
}

void CSetupDlg::accept()
{
    const QString shown = m_dirEdit->text();
    if (shown.isEmpty()) {
        prompter().inform(QStringLiteral("提示!"), SetupSettings::emptyFolderMessage());
        return;
    }
    if (gbk::byteLength(shown) > SetupSettings::kMaxPathBytes) {
        prompter().inform(QStringLiteral("提示"), SetupSettings::lengthMessage());
        return;
    }
    if (!SetupSettings::readsBackWhole(shown)) {
        prompter().inform(QStringLiteral("提示!"), SetupSettings::unreadableFolderMessage());
        return;
    }
    paths::makeDir(shown);
    bool ok = false;
    const int days = m_daysEdit->text().toInt(&ok);
    if (!ok || !SetupSettings::validDays(days)) {
        prompter().inform(QStringLiteral("提示"), SetupSettings::rangeMessage());
        m_daysEdit->setFocus();
        m_daysEdit->selectAll();
        return;
    }
    m_dataDir = paths::withSlash(shown);
    m_days = days;
    QDialog::accept();
}
