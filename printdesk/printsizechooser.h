#pragma once
// The size chooser: a bordered pop-up centred on the screen with one cell per catalogue entry,
// in columns of 3, 5 or 6 rows. It runs modally with the pointer captured: the cell under the
// pointer is highlighted, a left click on a cell picks its entry, a left click elsewhere or a
// right click closes it without a pick.
#include "printcatalogue.h"

#include <QDialog>

class CPrintSizeChooser : public QDialog
{
    Q_OBJECT
public:
    explicit CPrintSizeChooser(const Catalogue &catalogue, QWidget *parent = nullptr);

    // The entry picked, -1 for none.
    int picked() const { return m_picked; }
    int hovered() const { return m_hover; }
    int count() const { return int(m_catalogue.size()); }
    QRect cellRect(int index) const;
    // The tool tip of a cell.
    QString tipOf(int index) const;

    // Runs the pop-up; the entry picked or -1.
    static int choose(const Catalogue &catalogue, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    Catalogue m_catalogue;
    int m_picked = -1;
    int m_hover = -1;
};
