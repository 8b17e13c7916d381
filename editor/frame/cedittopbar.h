#pragma once
// The editor's top bar: "正在编辑:" with the product name, and nine buttons that send the
// editor frame the message whose number is the button's id.
#include "messagesink.h"

#include <QWidget>

class QLabel;
class QPushButton;

class CEditTopBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1004;
    static constexpr int kFirstButtonId = 1616; // 0x650, "下单"
    static constexpr int kButtonCount = 9;

    // `width` is the frame's display width: the last two buttons sit against the right edge.
    CEditTopBar(QWidget *parent, int width, MessageSink toFrame);

    // The label shows "正在编辑:" + text.
    void setProductName(const QString &name);
    QString labelText() const;
    QLabel *label() const { return m_label; }
    // Button by id (1616..1624, MSG_CHECK_PRODUCT), nullptr for another id.
    QPushButton *button(int id) const;
    // "导出PDF", right of "操作帮助", sends MSG_EXPORT_PDF.
    QPushButton *exportPdfButton() const { return m_exportPdf; }

private:
    MessageSink m_toFrame;
    QLabel *m_label = nullptr;
    QPushButton *m_buttons[kButtonCount] = {};
    QPushButton *m_exportPdf = nullptr;
    QPushButton *m_check = nullptr;
};
