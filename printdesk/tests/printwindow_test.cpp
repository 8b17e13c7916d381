// The photo-print window against devshop's catalogue, driven as a customer does: photos imported
// through the file chooser, the size chooser, the free-size and quantity dialogs; the crop frame
// dragged; turns, crop modes, copy, delete, sizes applied to the following photos, the apply and
// statistics dialogs. The editor's upload dialog is stood in for by a window that records what
// it is told; the records are checked in the upload list itself.
#include "browserview.h"
#include "cprintdeskmain.h"
#include "devshoptest.h"
#include "gbk.h"
#include "onmodal.h"
#include "printdialogs.h"
#include "printlayout.h"
#include "printparambar.h"
#include "printphotodesk.h"
#include "printphotoview.h"
#include "printsizechooser.h"
#include "printthumbstrip.h"
#include "profile.h"
#include "scripteduser.h"
#include "testfiles.h"
#include "testphotos.h"
#include "uiwait.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the editor's upload dialog is told, and, for a changed print photo, the record and size
// the photo names at the time of the call.
class StandInUploadDialog : public QWidget
{
    Q_OBJECT
public:
    struct Call
    {
        uint message;
        qintptr wParam, lParam;
        int record = -1; // a print photo's uploadindex
        QString size;
        bool operator==(const Call &o) const
        {
            return message == o.message && wParam == o.wParam && lParam == o.lParam && record == o.record &&
                   size == o.size;
        }
    };
    bool handleMessage(uint message, qintptr wParam, qintptr lParam)
    {
        Call c{message, wParam, lParam};
        if (message == 0x7f2 && lParam == -2 && list && wParam >= 0 && wParam < qintptr(list->size())) {
            // The record already holds the new size (its shorter side first).
            const CPhotoRecord &r = *(*list)[size_t(wParam)];
            c.wParam = 0;
            c.record = int(wParam);
            c.size = printlayout::sizeText(std::max(r.SizeW, r.SizeH), std::min(r.SizeW, r.SizeH), r.unit);
        }
        calls.append(c);
        return true;
    }
    QList<Call> calls;
    const PhotoList *list = nullptr;
};

std::ostream &operator<<(std::ostream &os, const StandInUploadDialog::Call &c)
{
    return os << std::hex << "0x" << c.message << std::dec << "(" << c.wParam << "," << c.lParam << ") record "
              << c.record << " " << c.size.toStdString();
}

StandInUploadDialog::Call fullWrite(int index)
{
    return {0x81a, index, -2};
}
StandInUploadDialog::Call sizeChanged(int record, const QString &size)
{
    return {0x7f2, 0, -2, record, size};
}
StandInUploadDialog::Call dropped(int record)
{
    return {0x7f2, record, record};
}

constexpr int kFree = 0, kA5 = 1, kA6 = 2, kA8 = 4;

class PrintWindowTest : public DevShopTest
{
protected:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        m_parent.resize(1280, 688);
        m_window.init(&m_parent, QRect(0, 0, 1280, 688));
        m_window.SetInstallPath(m_install.path());
        m_upload.list = &m_list;
        m_window.SetUpLoadDlgWnd(
            [this](unsigned m, std::intptr_t w, std::intptr_t l) { m_upload.handleMessage(m, w, l); }, &m_list);
        m_window.StartInitParam(QStringLiteral("2019-1-7"), QStringLiteral("20190107000123"), QStringLiteral("PR01"),
                                3);
        m_parent.show();
        for (int i = 0; i < 3; ++i)
            m_photos << writePhoto(m_install.filePath(QStringLiteral("photos/p%1.jpg").arg(i)), 1600, 1200, i + 1, 85);
        m_photos << writePhoto(m_install.filePath(QStringLiteral("photos/tall.jpg")), 1200, 1600, 9, 85);
    }
    void TearDown() override
    {
        setPrompter(nullptr);
        DevShopTest::TearDown();
    }
    void loadShopCatalogue()
    {
        m_window.SetWeb(s_shop->host(), s_shop->httpPort());
        ASSERT_TRUE(uiwait::waitFor([&] { return desk()->catalogue().size() == 6; }));
    }
    PrintPhotoDesk *desk() const { return m_window.findChild<PrintPhotoDesk *>(); }
    CPrintPhotoView *view() const { return m_window.findChild<CPrintPhotoView *>(); }
    CPrintThumbStrip *strip() const { return m_window.findChild<CPrintThumbStrip *>(); }
    CPrintParamBar *bar() const { return m_window.findChild<CPrintParamBar *>(); }
    QPushButton *button(int id) const { return m_window.findChild<QPushButton *>(QString::number(id)); }
    QString helpCounter() const { return m_window.findChild<QLabel *>(QStringLiteral("helpcounter"))->text(); }

    // The customer picks `files`, then the size (a catalogue cell; for the free size its sides and
    // unit), then the quantity.
    void importPhotos(const QStringList &files, int entry, int quantity, const QString &freeW = {},
                      const QString &freeH = {}, bool cm = false)
    {
        m_user.pickers.queueFiles(files);
        OnModal<CPrintSizeChooser> chooser(
            [&](CPrintSizeChooser *dlg) { QTest::mouseClick(dlg, Qt::LeftButton, {}, dlg->cellRect(entry).center()); });
        OnModal<CFreeSizeDlg> free([&](CFreeSizeDlg *dlg) {
            (cm ? dlg->cmButton() : dlg->inchButton())->setChecked(true);
            dlg->widthEdit()->setText(freeW);
            dlg->heightEdit()->setText(freeH);
            dlg->okButton()->click();
        });
        OnModal<CQuantityDlg> number([&](CQuantityDlg *dlg) {
            dlg->edit()->setText(QString::number(quantity));
            dlg->okButton()->click();
        });
        button(1714)->click();
        ASSERT_EQ(chooser.seen(), 1);
        ASSERT_EQ(number.seen(), 1);
        ASSERT_TRUE(uiwait::waitFor([&] { return !strip()->isLoading(); }));
    }
    // Picks a size for the current photo through the parameter bar.
    void changeSize(int entry)
    {
        OnModal<CPrintSizeChooser> chooser(
            [&](CPrintSizeChooser *dlg) { QTest::mouseClick(dlg, Qt::LeftButton, {}, dlg->cellRect(entry).center()); });
        bar()->button(1834)->click();
        ASSERT_EQ(chooser.seen(), 1);
    }
    QList<int> uploadIndexes() const
    {
        QList<int> v;
        for (const PrintPhotoEntry &p : desk()->photos())
            v << p.uploadindex;
        return v;
    }

    QTemporaryDir m_install;
    QWidget m_parent;
    CPrintDeskMain m_window;
    StandInUploadDialog m_upload;
    PhotoList m_list;
    ScopedUser m_user;
    QStringList m_photos;
};

TEST_F(PrintWindowTest, ImportListsPhotosWithRecordsThumbnailsAndTheUploadDialogTold)
{
    loadShopCatalogue();
    EXPECT_TRUE(QFile::exists(m_install.filePath(QStringLiteral("product.ini"))));
    // Nothing but the import works on an empty list.
    for (int id : {1715, 1716, 1717, 1718, 1719, 1720})
        button(id)->click();
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());

    importPhotos(m_photos.mid(0, 3), kA6, 2);
    ASSERT_EQ(m_user.pickers.asked.size(), 1);
    EXPECT_EQ(m_user.pickers.asked[0].filter, QStringLiteral("图片文件(*.jpg);;(*.bmp)"));
    ASSERT_EQ(desk()->count(), 3);
    EXPECT_EQ(desk()->current(), 0);
    EXPECT_EQ(uploadIndexes(), QList<int>({0, 1, 2}));
    ASSERT_EQ(m_list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CPhotoRecord &r = *m_list[size_t(i)];
        EXPECT_EQ(r.srcFile, m_photos[i]);
        EXPECT_EQ(r.dstFile, QStringLiteral("2019-1-7\\20190107000123\\photo\\%1.jpg").arg(i));
        EXPECT_EQ(r.FileClass, 0);
        EXPECT_EQ(r.SizeW, 4.0f);
        EXPECT_EQ(r.SizeH, 6.0f);
        EXPECT_EQ(r.unit, 0);
        EXPECT_EQ(r.bvalue, 1);
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_EQ(m_upload.calls, QList<StandInUploadDialog::Call>({fullWrite(0), fullWrite(1), fullWrite(2),
                                                                sizeChanged(2, QStringLiteral("6*4(英寸)"))}));
    // Thumbnails on the strip, the photo in the view, the bar and the help pane's counter.
    EXPECT_TRUE(strip()->allLoaded());
    for (const QString &p : m_photos.mid(0, 3))
        EXPECT_EQ(strip()->thumbnailOf(p).size(), QSize(120, 90));
    EXPECT_FALSE(view()->picture().isNull());
    EXPECT_EQ(bar()->sizeEdit()->text(), QStringLiteral("6*4(英寸)"));
    EXPECT_EQ(bar()->numberEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(bar()->counter()->text(), QStringLiteral("1/3"));
    EXPECT_EQ(bar()->button(1839)->text(), QStringLiteral("√裁切"));
    EXPECT_EQ(bar()->button(1840)->text(), QStringLiteral("留白边"));
    EXPECT_EQ(helpCounter(), QStringLiteral("第1张/共3张"));

    // The same files again add nothing; a new one is added with the quantity of its import.
    m_upload.calls.clear();
    importPhotos({m_photos[1], m_photos[3]}, kA5, 1);
    EXPECT_EQ(desk()->count(), 4);
    EXPECT_EQ(desk()->photos()[3].srcfile, m_photos[3]);
    EXPECT_EQ(desk()->photos()[3].productid, QStringLiteral("A5"));
    EXPECT_EQ(desk()->current(), 0);
    EXPECT_EQ(m_upload.calls,
              QList<StandInUploadDialog::Call>({fullWrite(3), sizeChanged(3, QStringLiteral("5*3.5(英寸)"))}));
    EXPECT_EQ(strip()->thumbnailOf(m_photos[3]).size(), QSize(75, 100));

    // Typing a quantity, and the buttons.
    QTest::keyClicks(bar()->numberEdit(), QStringLiteral("5"));
    EXPECT_EQ(desk()->photos()[0].number, 25);
    bar()->button(1836)->click();
    EXPECT_EQ(desk()->photos()[0].number, 24);
    bar()->button(1838)->click();
    EXPECT_EQ(desk()->current(), 1);
    EXPECT_EQ(helpCounter(), QStringLiteral("第2张/共4张"));
    // A right click in the view shows the next photo; on the last one nothing moves.
    QTest::mouseClick(view(), Qt::RightButton, {}, view()->viewRect().center());
    EXPECT_EQ(desk()->current(), 2);
    m_window.OnShowPhoto(2);
    m_window.OnShowPhoto(2);
    EXPECT_EQ(desk()->current(), 3);
    m_window.OnShowPhoto(1);
    EXPECT_EQ(desk()->current(), 2);
}

// A file that is no picture, whatever its name, is named and left out before the size is asked
// for: no print photo, no upload record.
TEST_F(PrintWindowTest, AFileThatIsNoPictureIsRefusedAtImport)
{
    loadShopCatalogue();
    const QString text = m_install.filePath(QStringLiteral("photos/notaphoto.jpg"));
    ASSERT_TRUE(writeFile(text, "just twenty bytes..\n"));

    // Alone: the message, and nothing else is asked.
    m_user.pickers.queueFiles({text});
    {
        OnModal<CPrintSizeChooser> chooser([](CPrintSizeChooser *dlg) { dlg->close(); });
        button(1714)->click();
        EXPECT_EQ(chooser.seen(), 0);
    }
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示!"));
    EXPECT_TRUE(m_user.prompter.asked[0].text.contains(QStringLiteral("notaphoto.jpg")))
        << m_user.prompter.asked[0].text.toStdString();
    EXPECT_EQ(desk()->count(), 0);
    EXPECT_TRUE(m_list.empty());

    // With a photo: the photo is imported, the text file named.
    m_user.prompter.asked.clear();
    importPhotos({text, m_photos[0]}, kA6, 1);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_TRUE(m_user.prompter.asked[0].text.contains(QStringLiteral("notaphoto.jpg")));
    ASSERT_EQ(desk()->count(), 1);
    EXPECT_EQ(desk()->photos()[0].srcfile, m_photos[0]);
    ASSERT_EQ(m_list.size(), 1u);
    EXPECT_EQ(m_list[0]->srcFile, m_photos[0]);
}

TEST_F(PrintWindowTest, SizeChooserColumnsAndClosingWithoutAPick)
{
    // A catalogue of 15 sizes read from the file the last download left.
    QString ini = QStringLiteral("[prints]\r\nprintsnumb=15\r\n");
    for (int i = 1; i <= 15; ++i)
        ini += QStringLiteral("[%1]\r\npcode=S%1\r\n[S%1]\r\nname=%1寸\r\nx=%1\r\ny=%2\r\n").arg(i).arg(i + 1);
    QFile f(m_install.filePath(QStringLiteral("product.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gbk::encode(ini));
    f.close();
    Profile::forgetAll();
    m_window.SetWeb(QString());
    ASSERT_TRUE(uiwait::waitFor([&] { return desk()->catalogue().size() == 15; }));

    struct Case
    {
        const char *what;
        std::function<void(CPrintSizeChooser *)> act;
    };
    QSize size;
    QRect sixth;
    QString tip;
    const Case cases[] = {
        {"right click on a cell",
         [&](CPrintSizeChooser *dlg) {
             size = dlg->size();
             sixth = dlg->cellRect(5);
             tip = dlg->tipOf(5);
             QTest::mouseClick(dlg, Qt::RightButton, {}, dlg->cellRect(0).center());
         }},
        {"left click outside",
         [](CPrintSizeChooser *dlg) { QTest::mouseClick(dlg, Qt::LeftButton, {}, QPoint(-20, -20)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_user.pickers.queueFiles({m_photos[0]});
        OnModal<CPrintSizeChooser> chooser(c.act);
        OnModal<CQuantityDlg> number([](CQuantityDlg *dlg) { dlg->okButton()->click(); });
        button(1714)->click();
        EXPECT_EQ(chooser.seen(), 1);
        EXPECT_EQ(number.seen(), 0);
        EXPECT_EQ(desk()->count(), 0);
    }
    // Three columns of five cells.
    EXPECT_EQ(size, QSize(3 * 92 + 4, 5 * 66 + 4));
    EXPECT_EQ(sixth.topLeft(), QPoint(92 + 2, 2));
    EXPECT_EQ(tip, QStringLiteral("6*7(单位为英寸)"));
}

TEST_F(PrintWindowTest, CropFrameDragTurnsAndCropModes)
{
    loadShopCatalogue();
    importPhotos({m_photos[0]}, kA6, 1);
    const QRect area(QPoint(0, 0), view()->size());
    // 1600 x 1200 in mode 1: the view has the photo's aspect, the frame the print's, centred.
    const printlayout::Placement expected = printlayout::place(area.size(), QSize(1600, 1200), 6, 4, 1);
    EXPECT_EQ(view()->placement().view, expected.view);
    EXPECT_EQ(view()->placement().frame, expected.frame);
    EXPECT_EQ(desk()->currentPhoto()->rcDst.toQRect(), expected.frame);
    ASSERT_GT(expected.frame.top(), 5);

    // A drag: moves under 5 pixels do nothing; then the frame follows, kept inside the view.
    const QPoint start = view()->frameRect().center();
    QTest::mousePress(view(), Qt::LeftButton, {}, start);
    QTest::mouseMove(view(), start + QPoint(0, 3));
    EXPECT_EQ(desk()->currentPhoto()->rcDst.toQRect(), expected.frame);
    QTest::mouseMove(view(), start + QPoint(0, -6));
    EXPECT_EQ(desk()->currentPhoto()->rcDst.toQRect(), expected.frame.translated(0, -6));
    QTest::mouseMove(view(), start + QPoint(0, -400));
    EXPECT_EQ(desk()->currentPhoto()->rcDst.toQRect(), expected.frame.translated(0, -expected.frame.top()));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, start + QPoint(0, -400));
    EXPECT_FALSE(view()->isDragging());

    // Four turns to the left come back to the start, the frame placed anew each time.
    for (int k = 1; k <= 4; ++k) {
        button(1719)->click();
        const QSize shown = printlayout::turnedSize(QSize(1600, 1200), desk()->currentPhoto()->angle);
        EXPECT_EQ(view()->picture().width() > view()->picture().height(), shown.width() > shown.height()) << k;
        EXPECT_EQ(view()->placement().frame, printlayout::place(area.size(), shown, 6, 4, 1).frame) << k;
    }
    EXPECT_EQ(desk()->currentPhoto()->angle, 0);
    button(1720)->click();
    EXPECT_EQ(desk()->currentPhoto()->angle, 2);

    // White border: the view has the print's aspect, the frame is the whole view.
    bar()->button(1840)->click();
    EXPECT_EQ(desk()->currentPhoto()->operate, 2);
    EXPECT_EQ(view()->placement().frame, QRect(QPoint(0, 0), view()->placement().view.size()));
    EXPECT_EQ(bar()->button(1840)->text(), QStringLiteral("√留白"));
    EXPECT_EQ(bar()->button(1839)->text(), QStringLiteral("裁切"));
}

TEST_F(PrintWindowTest, CopyAndDeleteTellTheUploadDialog)
{
    loadShopCatalogue();
    importPhotos(m_photos.mid(0, 2), kA6, 1);
    m_upload.calls.clear();
    button(1715)->click();
    EXPECT_EQ(desk()->current(), 1);
    EXPECT_EQ(desk()->photos()[1].srcfile, m_photos[0]);
    EXPECT_EQ(uploadIndexes(), QList<int>({0, 2, 1}));
    EXPECT_EQ(m_upload.calls, QList<StandInUploadDialog::Call>({fullWrite(2)}));
    EXPECT_EQ(m_list[2]->srcFile, m_photos[0]);
    EXPECT_EQ(helpCounter(), QStringLiteral("第2张/共3张"));

    // Delete the last of three: asked first, No keeps it, Yes removes it and the second is current.
    m_window.OnShowPhoto(2);
    m_user.prompter.queue(Prompter::No);
    button(1716)->click();
    EXPECT_EQ(desk()->count(), 3);
    m_user.prompter.queue(Prompter::Yes);
    m_upload.calls.clear();
    button(1716)->click();
    ASSERT_EQ(m_user.prompter.asked.size(), 2);
    EXPECT_EQ(m_user.prompter.asked[1].caption, QStringLiteral("提示!"));
    EXPECT_EQ(m_user.prompter.asked[1].text, QStringLiteral("确认要删除当前照片吗?"));
    EXPECT_EQ(m_user.prompter.asked[1].defaultAnswer, Prompter::No);
    EXPECT_EQ(desk()->count(), 2);
    EXPECT_EQ(desk()->current(), 1);
    EXPECT_EQ(m_upload.calls, QList<StandInUploadDialog::Call>({dropped(1)}));
    EXPECT_EQ(helpCounter(), QStringLiteral("第2张/共2张"));
    EXPECT_TRUE(strip()->allLoaded());
}

TEST_F(PrintWindowTest, ChangedSizeOfferedToTheFollowingPhotos)
{
    QFile param(m_install.filePath(QStringLiteral("param.ini")));
    ASSERT_TRUE(param.open(QIODevice::WriteOnly));
    param.write("[main]\r\napplysize=1\r\n");
    param.close();
    m_window.SetInstallPath(m_install.path());
    loadShopCatalogue();
    importPhotos(m_photos.mid(0, 3), kA6, 1);
    m_window.OnShowPhoto(2);
    m_upload.calls.clear();

    // The same size again: no message. Another size: the upload is told, then the question.
    changeSize(kA6);
    EXPECT_TRUE(m_upload.calls.isEmpty());
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());
    m_user.prompter.queue(Prompter::Yes);
    changeSize(kA8);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("重要提示!"));
    EXPECT_EQ(m_user.prompter.asked[0].text,
              QStringLiteral("需要将后面的照片都按这个尺寸冲印吗?,点'是'确认,如果不需要就点'否'"));
    EXPECT_EQ(m_upload.calls, QList<StandInUploadDialog::Call>({sizeChanged(1, QStringLiteral("8*6(英寸)")),
                                                                sizeChanged(2, QStringLiteral("8*6(英寸)"))}));
    EXPECT_EQ(desk()->photos()[0].productid, QStringLiteral("A6"));
    EXPECT_EQ(desk()->photos()[2].productid, QStringLiteral("A8"));
    EXPECT_EQ(bar()->sizeEdit()->text(), QStringLiteral("8*6(英寸)"));
    // The last photo asks nothing.
    m_window.OnShowPhoto(2);
    changeSize(kA5);
    EXPECT_EQ(m_user.prompter.asked.size(), 1);
}

TEST_F(PrintWindowTest, FreeSizeRangeApplyDialogAndStatistics)
{
    loadShopCatalogue();
    // A side out of range is refused with the standard message and the dialog stays.
    m_user.pickers.queueFiles({m_photos[0]});
    int freeShown = 0;
    OnModal<CPrintSizeChooser> chooser(
        [](CPrintSizeChooser *dlg) { QTest::mouseClick(dlg, Qt::LeftButton, {}, dlg->cellRect(kFree).center()); });
    OnModal<CFreeSizeDlg> free([&](CFreeSizeDlg *dlg) {
        ++freeShown;
        dlg->cmButton()->setChecked(true);
        dlg->widthEdit()->setText(QStringLiteral("300"));
        dlg->heightEdit()->setText(QStringLiteral("15"));
        dlg->okButton()->click();
        EXPECT_TRUE(dlg->isVisible());
        dlg->widthEdit()->setText(QStringLiteral("10"));
        dlg->okButton()->click();
    });
    OnModal<CQuantityDlg> number([](CQuantityDlg *dlg) { dlg->okButton()->click(); });
    button(1714)->click();
    ASSERT_EQ(freeShown, 1);
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示: 请输入一个介于 2 和 200 之间的数。")}));
    ASSERT_EQ(desk()->count(), 1);
    EXPECT_EQ(bar()->sizeEdit()->text(), QStringLiteral("10*15(厘米)"));
    EXPECT_EQ(desk()->photos()[0].number, 1);
    EXPECT_EQ(m_list[0]->unit, 1);
    ASSERT_TRUE(uiwait::waitFor([&] { return !strip()->isLoading(); }));
    importPhotos(m_photos.mid(1, 2), kA6, 2);

    // Apply: nothing ticked is refused; the quantity ticked goes to the current and following.
    m_window.OnShowPhoto(2);
    ASSERT_EQ(desk()->current(), 1);
    m_user.prompter.asked.clear();
    OnModal<CApplyParamDlg> apply([](CApplyParamDlg *dlg) {
        dlg->okButton()->click();
        dlg->numberBox()->setChecked(true);
        dlg->numberEdit()->setText(QStringLiteral("3"));
        dlg->okButton()->click();
    });
    button(1717)->click();
    ASSERT_EQ(apply.seen(), 1);
    EXPECT_EQ(m_user.prompter.texts(), QStringList({QStringLiteral("提示!: 没有选择一个参数项!")}));
    QList<int> numbers;
    for (const PrintPhotoEntry &p : desk()->photos())
        numbers << p.number;
    EXPECT_EQ(numbers, QList<int>({1, 3, 3}));

    QString shown;
    OnModal<CStatDlg> stat([&](CStatDlg *dlg) {
        shown = dlg->textEdit()->toPlainText();
        dlg->accept();
    });
    button(1718)->click();
    EXPECT_EQ(shown, QStringLiteral("统计结果如下:\n10*15(厘米)数量:1\n6*4(英寸)数量:6\n"));
    EXPECT_EQ(m_window.GetPtListStr(), QStringLiteral("A6PR01:6:0|0000PR01:1:0.015|"));

    m_window.ReleaseData();
    EXPECT_EQ(desk()->count(), 0);
    EXPECT_EQ(desk()->current(), -1);
    EXPECT_EQ(m_window.GetPtListStr(), QString());
    EXPECT_EQ(helpCounter(), QStringLiteral("第0张/共0张"));
    EXPECT_TRUE(view()->picture().isNull());
    // The same photos in the next product get their thumbnails again.
    importPhotos(m_photos.mid(1, 2), kA6, 1);
    EXPECT_TRUE(strip()->allLoaded());
    EXPECT_FALSE(strip()->thumbnailOf(m_photos[1]).isNull());
}

// Every editor frame has a photo-print window, and most never show it: its help browser is made
// only when the window is first shown, and then shows the help page of the host given before.
TEST_F(PrintWindowTest, TheHelpBrowserIsMadeWhenTheWindowIsFirstShown)
{
    QWidget parent;
    parent.resize(1280, 688);
    CPrintDeskMain window;
    window.init(&parent, QRect(0, 0, 1280, 688));
    window.SetInstallPath(m_install.path());
    window.SetWeb(s_shop->host(), s_shop->httpPort());
    EXPECT_EQ(window.findChild<BrowserView *>(), nullptr);
    parent.show();
    BrowserView *help = window.findChild<BrowserView *>(QStringLiteral("helpbrowser"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(uiwait::waitFor([&] { return help->url().path() == QStringLiteral("/zadadirud/other/exphelp.htm"); }));
    // The pane keeps the counter below the browser.
    EXPECT_LT(help->geometry().bottom(), window.findChild<QLabel *>(QStringLiteral("helpcounter"))->geometry().top());
}

// The window as the customer sees it, with photos of several sizes and the crop frame of the
// current one; with LV_PRINT_SHOTS naming a folder the picture is saved there.
TEST_F(PrintWindowTest, WindowWithPhotosOfSeveralSizes)
{
    loadShopCatalogue();
    importPhotos(m_photos.mid(0, 2), kA6, 2);
    importPhotos({m_photos[3]}, kA8, 1);
    importPhotos({m_photos[2]}, kFree, 1, QStringLiteral("10"), QStringLiteral("15"), true);
    m_window.OnShowPhoto(0);
    m_window.OnShowPhoto(2);
    m_window.OnShowPhoto(1);
    ASSERT_EQ(desk()->current(), 0);
    const QPoint start = view()->frameRect().center();
    QTest::mousePress(view(), Qt::LeftButton, {}, start);
    QTest::mouseMove(view(), start + QPoint(0, 20));
    QTest::mouseRelease(view(), Qt::LeftButton, {}, start + QPoint(0, 20));
    uiwait::waitFor([] { return false; }, 1500); // the help page comes in
    const QImage picture = m_parent.grab().toImage();
    // The crop frame's colour is on show along its edge.
    const QRect frame = view()->frameRect().translated(view()->pos());
    EXPECT_EQ(picture.pixelColor(frame.center().x(), frame.top()), CPrintPhotoView::frameColor());
    if (const QString dir = qEnvironmentVariable("LV_PRINT_SHOTS"); !dir.isEmpty())
        picture.save(dir + QStringLiteral("/print-window.png"));
}

} // namespace

#include "printwindow_test.moc"
