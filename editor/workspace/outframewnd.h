#pragma once
// The outer frame window: shows the whole page picture around a page whose editing is limited to
// its edit rectangle. It lies over the page rectangle, its shape is the page minus the edit
// rectangle (where the work edit window stands), and it paints the page's background stretched
// over its area.
#include <QImage>
#include <QRect>
#include <QWidget>

class COutFrameWnd : public QWidget
{
    Q_OBJECT
public:
    explicit COutFrameWnd(QWidget *parent = nullptr);

    // The page's background picture.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    // The edit rectangle in this window's coordinates; the window's shape leaves it out.
    void setEditRect(const QRect &rect);
    QRect editRect() const { return m_editRect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    QImage m_picture;
    QRect m_editRect;
};
