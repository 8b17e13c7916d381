#pragma once
// "选择要定制的产品套版": the shop's product page in the embedded browser. Following one of its
// product links closes the dialog with OK and the link's fields; closing it otherwise cancels.
// The product link of an outside site, at the top or in a frame of a shop page, is a plain link.
#include "pagecommand.h"
#include "serveraddress.h"

#include <QDialog>
#include <QString>

class BrowserView;

class CAddProductDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 760;
    static constexpr const char *kPagePath = "/zadadirud/clientproduct/mainproduct.asp";

    // Loads the product page of `server` at once.
    explicit CAddProductDlg(const ServerAddress &server, QWidget *parent = nullptr);
    ~CAddProductDlg() override;

    // The fields of the product link followed (empty until one is).
    OpenFrameArgs link() const { return m_link; }
    BrowserView *browser() const { return m_browser; }

    // An address the browser is about to load (the browser's report, or a caller acting as
    // one): a product link takes its fields, as they stand, and closes the dialog with OK. Other
    // addresses, and any after the first product link, are left to the browser.
    void followLink(const QString &address);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ServerAddress m_server;
    BrowserView *m_browser = nullptr;
    OpenFrameArgs m_link;
    bool m_taken = false;
};
