#pragma once
// The page display window: shows the pages of the edit session and sizes the page area to the
// product's proportions. The two work edit windows stand on the page rectangles.
#include "coords.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

class EditSession;

class CPageViewWnd : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLeftWndId = 2001;
    static constexpr int kRightWndId = 2002;

    // The page rectangles and margin band for a client size and a product's proportions.
    struct Layout
    {
        PixRect left;  // the single page, or the left page of facing pages
        PixRect right; // lies against the left one with the same size
        int marginBand = 0;
    };
    static Layout computeLayout(const QSize &client, float productWidth, float productHeight, bool facingPages);

    explicit CPageViewWnd(QWidget *parent = nullptr, int id = 1008);
    ~CPageViewWnd() override;

    // --- "set product size, then lay out" ---
    void setProductSize(float width, float height);
    float productWidth() const { return m_productWidth; }
    float productHeight() const { return m_productHeight; }
    // The template's `pagestyle` (2 = facing pages) and folder, taken anew at each layout.
    void setPageStyle(int pageStyle) { m_pageStyle = pageStyle; }
    int pageStyle() const { return m_pageStyle; }
    bool facingPages() const { return m_pageStyle == 2; }
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    QString templateFolder() const { return m_templateFolder; }
    void layOut();

    PixRect leftPageRect() const { return m_layout.left; }
    PixRect rightPageRect() const { return m_layout.right; }
    int marginBand() const { return m_layout.marginBand; }
    const QImage &leftShading() const { return m_leftShading; }
    const QImage &rightShading() const { return m_rightShading; }

    // The session whose pages are shown; it outlives the window.
    void setSession(EditSession *session) { m_session = session; }
    EditSession *session() const { return m_session; }

    // The child windows on their rectangles: 2001, 2002 and the outer frame window.
    QWidget *workEditWnd(int id) const;
    QWidget *outFrameWnd() const { return m_outFrame; }

private:
    float m_productWidth = 8.0f;
    float m_productHeight = 10.0f;
    int m_pageStyle = 1;
    QString m_templateFolder;
    Layout m_layout;
    QImage m_leftShading, m_rightShading;
    EditSession *m_session = nullptr;
    QWidget *m_left = nullptr;
    QWidget *m_right = nullptr;
    QWidget *m_outFrame = nullptr;
};
