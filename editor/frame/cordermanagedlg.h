#pragma once
// The order management page of the library tab bar ("订单管理"): the order memo, one row per
// product of the order with its state, the buttons to edit or delete the selected product, and
// the shop's help page. The page only shows what it is given and reports the buttons; the
// caller decides what they do. The help page's browser is made when the page is first shown,
// so an editor that never opens the tab starts no browser.
#include "serveraddress.h"

#include <QList>
#include <QString>
#include <QWidget>

class BrowserView;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class COrderManageDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kHelpPath = "/zadadirud/help/mainhelp.asp";
    enum Column { NameColumn, NumColumn, IndexColumn, StateColumn, TpidColumn };

    struct Row
    {
        QString name;
        int num = 1;
        int basketIndex = 0;
        bool editing = false; // the product open in the editor
        QString tpid;
    };

    explicit COrderManageDlg(QWidget *parent = nullptr);
    ~COrderManageDlg() override;

    void setMemo(const QString &memo);
    QString memo() const;
    // Rebuilds the list, in the order given; no row is selected afterwards.
    void setRows(const QList<Row> &rows);
    QList<Row> rows() const { return m_rows; }
    // Removes the row of that basket index (nothing when there is none).
    void removeRow(int basketIndex);
    // The basket index of the selected row, -1 without a selection.
    int selectedBasketIndex() const;
    // Selects the row of that basket index (-1 or an unknown index: no selection).
    void selectBasketIndex(int basketIndex);

    // The server of the help page; shown again when it changes while the page is in view.
    void setServer(const ServerAddress &server);
    ServerAddress server() const { return m_server; }

    QPlainTextEdit *memoEdit() const { return m_memo; }
    QTreeWidget *list() const { return m_list; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    BrowserView *browser() const { return m_browser; }

    static QString stateText(bool editing);

signals:
    // The buttons, with the selected row's basket index; without a selection they say nothing.
    void editRequested(int basketIndex);
    void deleteRequested(int basketIndex);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadHelpPage();
    void layoutPage();

    ServerAddress m_server;
    QList<Row> m_rows;
    QLabel *m_memoLabel;
    QPlainTextEdit *m_memo;
    QPushButton *m_changeMemo;
    QLabel *m_editedNote;
    QTreeWidget *m_list;
    QPushButton *m_edit;
    QPushButton *m_delete;
    BrowserView *m_browser = nullptr;
    QString m_loadedPage; // the help page's address once it is loaded
};
