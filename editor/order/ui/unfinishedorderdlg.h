#pragma once
// "发现没有完成的订单": the orders still being designed, to continue one, abandon one or do nothing.
#include "datadir.h"
#include "unfinishedorders.h"

#include <QDialog>

#include <optional>

class QTreeWidget;

class CUnfinishedOrderDlg : public QDialog
{
    Q_OBJECT
public:
    CUnfinishedOrderDlg(const DataDir &dir, const QList<FoundOrder> &orders, QWidget *parent = nullptr);
    ~CUnfinishedOrderDlg() override;

    // After "继续制作该单" (Accepted): the order to continue.
    std::optional<FoundOrder> chosen() const { return m_chosen; }
    // The rows still listed (abandoned ones are gone).
    QList<FoundOrder> orders() const { return m_orders; }
    // The row "预   览" last selected; nullopt before.
    std::optional<FoundOrder> previewed() const { return m_previewed; }
    QTreeWidget *list() const { return m_list; }

private:
    void onContinue();
    void onDiscard();
    void onPreview();
    int selectedRow() const;

    DataDir m_dir;
    QList<FoundOrder> m_orders;
    std::optional<FoundOrder> m_chosen;
    std::optional<FoundOrder> m_previewed;
    QTreeWidget *m_list = nullptr;
};
