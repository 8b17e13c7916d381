#include "orderflow.h"

#include "datadir.h"
#include "editorquestions.h"
#include "editsession.h"
#include "loginaddress.h"
#include "photorecovery.h"
#include "preflight.h"
#include "prompter.h"

namespace {

const QString kImportant = QStringLiteral("重要提示!");
const QString kIncompleteProduct = QStringLiteral("尚未完成当前产品编辑,选择放弃请点'是'!");

} // namespace

OrderFlow::OrderFlow(EditSession *session, OrderWindows *windows) : m_session(session), m_windows(windows) {}

QString OrderFlow::separateOrderText()
{
    return QStringLiteral("照片冲印产品与其他产品分开下单:当前订单已保存,可以在\"未完成的订单\"中继续制作;"
                          "所选的产品将作为一个新的订单开始制作。");
}

QString OrderFlow::mixedOrderText()
{
    return QStringLiteral(
        "该订单中既有照片冲印又有其他产品,照片冲印需要单独下单:请在订单管理中删除其中一类产品后再下单!");
}

bool OrderFlow::askDropIncomplete(const QString &text)
{
    if (!prompter().askYesNo(kImportant, text, Prompter::No))
        return false;
    m_session->dropOpenProduct();
    return true;
}

void OrderFlow::savePrintPhotos()
{
    if (m_session->isPrintProduct())
        m_session->savePrintPhotos(m_windows->printPhotos());
}

void OrderFlow::memo(OrderWindows::MemoMode mode)
{
    if (!m_session->hasOrder() || !m_session->openProductRecord())
        return;
    const std::optional<OrderWindows::MemoAnswer> answer = m_windows->askMemo(
        m_session->pname(), m_session->memo(), m_session->quantity(), mode, m_session->isPrintProduct());
    if (!answer)
        return;
    m_session->setMemo(answer->memo);
    m_session->setQuantity(answer->quantity);
    m_session->writeOrderListEntry();
    m_windows->refreshBasket();
    if (mode == OrderWindows::MemoMode::Memo)
        m_windows->showUploadMemo(answer->memo);
}

void OrderFlow::addProduct()
{
    if (!m_session->hasOrder() || !m_session->openProductRecord() || !m_windows->ready())
        return;
    const bool print = m_session->isPrintProduct();
    if (!print && !m_session->isOpenProductComplete() && !askDropIncomplete(kIncompleteProduct))
        return;
    m_windows->pauseUpload();
    m_windows->saveShownPages();
    savePrintPhotos();
    m_session->suspendOpenProduct();
    m_windows->closeGuideLines();
    const std::optional<ProductLink> link = m_windows->chooseProduct();
    if (!link) {
        // Cancelled: the open product is back as it was, pages and all.
        m_session->restoreOpenProduct();
        m_windows->refreshBasket();
        m_windows->reshowPages();
        m_windows->resumeUpload();
        return;
    }
    // Prints and other products are separate orders: the chosen product starts one of its own.
    const bool separate = print || (EditSession::isPrintKind(link->kindCode) && m_session->keptDesignedCount() > 0);
    if (separate) {
        if (link->runNumber.isEmpty()) {
            prompter().inform(QStringLiteral("提示!"),
                              QStringLiteral("照片冲印产品需要单独下单,请在产品中心选择该产品开始一个新的订单!"));
            m_session->restoreOpenProduct();
            m_windows->refreshBasket();
            m_windows->reshowPages();
            m_windows->resumeUpload();
            return;
        }
        prompter().inform(QStringLiteral("提示!"), separateOrderText());
        // The order left stays as saved (status 1): it is listed among the unfinished orders.
        m_session->saveOrderSummary();
        m_session->writeStatus(1);
        m_session->writeOrderListEntry();
        m_windows->releaseShownPages();
        m_session->release();
        m_windows->openProduct(*link, true);
        m_windows->resumeUpload();
        return;
    }
    // The product joins the order open now: the link's run number is not taken.
    const int previous = [this] {
        const ProductList &basket = m_session->basket();
        for (size_t i = 0; i < basket.size(); ++i)
            if (basket[i].get() == m_session->openProductRecord())
                return int(i);
        return -1;
    }();
    ProductLink joining = *link;
    joining.runNumber.clear();
    if (!m_windows->openProduct(joining, false) && previous >= 0) {
        // It did not open (refused, not downloaded, not unpacked): the product before it comes
        // back as it was saved, rather than the editor going home with the order half open.
        if (m_session->reopenProduct(previous))
            m_windows->showOpenProduct();
        else
            m_windows->goHome();
    }
    m_windows->resumeUpload();
}

void OrderFlow::switchTo(std::intptr_t wParam, std::intptr_t index)
{
    const ProductList &basket = m_session->basket();
    if (!m_windows->ready() || m_session->isPrintProduct() || index < 0 || index >= std::intptr_t(basket.size()))
        return;
    if (basket[size_t(index)].get() == m_session->openProductRecord())
        return;
    m_windows->saveShownPages();
    if (wParam == -1)
        m_session->dropOpenProduct();
    else if (!m_session->isOpenProductComplete() && !askDropIncomplete(kIncompleteProduct))
        return;
    m_windows->refreshBasket();
    // The pages on show are let go before the other product's pages come.
    m_windows->releaseShownPages();
    if (!m_session->switchToProduct(int(index))) {
        // The other product cannot be shown: the open one stays, in the order again.
        m_session->restoreOpenProduct();
        m_windows->refreshBasket();
    }
    m_windows->showOpenProduct();
}

void OrderFlow::deleteFromList(int index)
{
    const ProductList &basket = m_session->basket();
    if (index < 0 || index >= int(basket.size()) || basket[size_t(index)]->bvalue != 1)
        return;
    if (basket[size_t(index)].get() != m_session->openProductRecord()) {
        if (!prompter().askYesNo(kImportant, QStringLiteral("选择删除产品请点'是'!"), Prompter::No))
            return;
        m_session->dropProduct(index);
        m_session->saveOrderSummary();
        m_windows->refreshBasket();
        return;
    }
    // The open product goes only when another remains: the editor moves to the first other one.
    for (size_t i = 0; i < basket.size(); ++i) {
        if (int(i) != index && basket[i]->bvalue == 1) {
            switchTo(-1, std::intptr_t(i));
            return;
        }
    }
}

QString OrderFlow::detailText(const QString &statistics, bool print, const QString &productName,
                              const QList<PrintPhotoEntry> &photos, const QString &basketDetail)
{
    if (statistics.isEmpty())
        return QString();
    if (!print) {
        QString detail = basketDetail;
        // Each product's line begins with a line break; the first is not a blank line.
        if (detail.startsWith(QLatin1String("\r\n")))
            detail.remove(0, 2);
        return detail;
    }
    int prints = 0;
    for (const PrintPhotoEntry &p : photos)
        prints += p.number;
    return QStringLiteral("(产品:%1)(照片:%2张)(数量:%3)").arg(productName).arg(photos.size()).arg(prints);
}

bool OrderFlow::order()
{
    if (!m_session->hasOrder() || !m_session->openProductRecord() || !m_windows->ready())
        return false;
    const bool print = m_session->isPrintProduct();
    m_windows->saveShownPages();
    m_session->savePages();
    savePrintPhotos();
    m_session->saveOrderSummary();
    // Missing photos are looked for before the check lists them.
    if (!print)
        photorecovery::offer(*m_session);
    bool listed = false;
    if (!checkProduct(true, &listed))
        return false;
    // The list named the empty frames already; the customer chose to order with them.
    if (!listed && !m_session->isOpenProductComplete() &&
        !prompter().askYesNo(kImportant,
                             QStringLiteral("尚有未完成编辑的页面,如果要继续下单,请点'是'按钮!,继续编辑请点'否'按钮"),
                             Prompter::No))
        return false;
    // An order kept from before prints were an order of their own may hold both kinds: it is
    // not sent with one kind left out.
    if (m_session->keptPrintCount() > 0 && m_session->keptDesignedCount() > 0) {
        prompter().inform(QStringLiteral("提示!"), mixedOrderText());
        return false;
    }
    if (print)
        m_windows->uploadSmallView();
    QString basketDetail;
    const QString statistics = print ? m_windows->printListString() : m_session->statistics(&basketDetail);
    if (statistics.isEmpty()) {
        prompter().inform(QStringLiteral("提示!"), QStringLiteral("没有提交任何实际的产品"));
        return false;
    }
    const QString detail = detailText(statistics, print, m_session->pname(),
                                      print ? m_windows->printPhotos() : QList<PrintPhotoEntry>(), basketDetail);
    if (!sendOrder(statistics, detail))
        return false;
    m_session->finishOrder();
    if (print)
        m_windows->uploadSmallView();
    m_windows->goHome();
    return true;
}

bool OrderFlow::checkProduct(bool ordering, bool *listed)
{
    if (listed)
        *listed = false;
    if (!m_session->openProductRecord())
        return true;
    if (!ordering) {
        if (!m_windows->ready())
            return false;
        m_windows->saveShownPages();
    }
    const QList<PreflightFault> faults =
        m_session->isPrintProduct()
            ? Preflight::checkPrintPhotos(m_windows->printPhotos())
            : Preflight::checkPages(m_session->pages(), QSizeF(m_session->productWidth(), m_session->productHeight()));
    if (faults.isEmpty()) {
        if (!ordering)
            prompter().inform(QStringLiteral("提示!"), QStringLiteral("检查完毕,没有发现问题,可以放心下单。"));
        return true;
    }
    const FaultChoice choice = editorQuestions().reviewFaults(faults, ordering);
    if (listed)
        *listed = choice.listed;
    if (choice.goTo >= 0 && choice.goTo < faults.size()) {
        m_windows->showFault(faults.at(choice.goTo));
        return false;
    }
    return ordering && choice.orderAnyway;
}

bool OrderFlow::sendOrder(const QString &statistics, const QString &detail)
{
    // The previews of the saved pages are on disk before the order's files go.
    m_session->waitForPreviews();
    // The memo as the login sends it; the order keeps it so.
    m_session->setMemo(LoginAddress::replaceMemo(m_session->memo()));
    m_windows->refreshBasket();
    m_windows->uploadLargeView();
    if (!m_windows->waitForOrderFiles())
        return false;
    const LoginParams params{
        statistics, m_session->isPrintProduct() ? LoginAddress::kEditModePrints : LoginAddress::kEditModeDesigned,
        m_session->runNumber(), m_session->memo()};
    const std::optional<LoginResult> result = m_windows->login(params);
    if (!result || !result->succeeded()) {
        m_windows->dropOrderFiles();
        return false;
    }
    m_windows->showSuccess(*result, detail);
    m_session->writeStatus(2);
    return true;
}

bool OrderFlow::leave()
{
    if (m_session->openProductRecord() && !m_windows->ready())
        return false;
    // The pages on show, or the print photos, are written back before the edit is kept or dropped.
    m_windows->saveShownPages();
    savePrintPhotos();
    if (!m_session->leave())
        return false; // the customer stays in the editor
    m_windows->goHome();
    return true;
}

bool OrderFlow::continueOrder(const FoundOrder &found)
{
    if (m_session->openProductRecord()) {
        m_windows->saveShownPages();
        m_session->savePages();
        savePrintPhotos();
        m_session->saveOrderSummary();
    }
    m_windows->releaseShownPages();
    if (!m_session->continueOrder(found.runNumber, found.entry, found.memo)) {
        prompter().inform(QStringLiteral("提示!"), QStringLiteral("该订单没有可以继续编辑的产品,无法继续制作!"));
        return false;
    }
    m_windows->showOpenProduct();
    m_windows->showUploadMemo(m_session->memo());
    m_windows->resumeUpload();
    return true;
}

bool OrderFlow::offerUnfinishedOrders(const QDateTime &now)
{
    if (m_session->dataPath().isEmpty())
        return false;
    QList<FoundOrder> found = UnfinishedOrders::search(DataDir(m_session->dataPath()), now);
    // The order open in the editor now is not one to continue. (A left order keeps its run
    // number in the session but no product: it may be continued.)
    if (m_session->hasOrder() && !m_session->basket().empty())
        found.removeIf([this](const FoundOrder &f) { return f.runNumber == m_session->runNumber(); });
    if (found.isEmpty())
        return false;
    const std::optional<FoundOrder> chosen = m_windows->chooseUnfinished(m_session->dataPath(), found);
    return chosen && continueOrder(*chosen);
}

bool OrderFlow::restoreJournal(const EditJournal::Entry &journal)
{
    m_windows->releaseShownPages();
    if (!m_session->restoreJournal(journal)) {
        prompter().inform(QStringLiteral("提示!"), QStringLiteral("该订单没有可以继续编辑的产品,无法继续制作!"));
        return false;
    }
    // The windows lay the product out from its first page; the page that was shown comes back.
    const PageNavigation::Position shown = m_session->position();
    m_windows->showOpenProduct();
    if (m_session->isEditing() && !(m_session->position() == shown)) {
        m_session->moveTo(shown);
        m_windows->reshowPages();
    }
    m_windows->showUploadMemo(m_session->memo());
    m_windows->resumeUpload();
    return true;
}
