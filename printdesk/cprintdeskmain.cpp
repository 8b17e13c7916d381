#include "cprintdeskmain.h"

struct CPrintDeskMain::Private
{
    QString host;
    QString orderDate, runNumber, pcode;
    int makeNumber = 0;
    QWidget *upload = nullptr;
    PhotoList *list = nullptr;
};

CPrintDeskMain::CPrintDeskMain() : QWidget(nullptr), d(std::make_unique<Private>())
{
    setObjectName(QString::number(kId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(125, 125, 125));
    setPalette(pal);
}

CPrintDeskMain::~CPrintDeskMain() = default;

bool CPrintDeskMain::init(QWidget *parent, const QRect &rect)
{
    setParent(parent);
    setGeometry(rect);
    show();
    return initchildwnd();
}

bool CPrintDeskMain::initchildwnd()
{
    return true;
}

void CPrintDeskMain::SetWeb(const QString &host)
{
    d->host = host;
}

void CPrintDeskMain::SetUpLoadDlgWnd(QWidget *uploadDialog, PhotoList *list)
{
    d->upload = uploadDialog;
    d->list = list;
}

void CPrintDeskMain::StartInitParam(const QString &orderDate, const QString &runNumber, const QString &pcode,
                                    int makeNumber)
{
    d->orderDate = orderDate;
    d->runNumber = runNumber;
    d->pcode = pcode;
    d->makeNumber = makeNumber;
}

void CPrintDeskMain::ReleaseData() {}

QString CPrintDeskMain::GetPtListStr() const
{
    // The window lists no print photos yet, and an empty list has an empty print list string.
    return QString();
}

QString CPrintDeskMain::host() const
{
    return d->host;
}

QString CPrintDeskMain::orderDate() const
{
    return d->orderDate;
}

QString CPrintDeskMain::runNumber() const
{
    return d->runNumber;
}

QString CPrintDeskMain::pcode() const
{
    return d->pcode;
}

int CPrintDeskMain::makeNumber() const
{
    return d->makeNumber;
}
