#pragma once
// The percentage bar of the download dialog: fills position / maximum of its width and writes
// the whole-number percentage in its middle.
#include <QWidget>

class PercentBar : public QWidget
{
    Q_OBJECT
public:
    explicit PercentBar(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    void setPos(int position);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int pos() const { return m_pos; }
    // Whole percent of the range covered by the position, 0..100; 0 for an empty range
    // (a download below 1 KB has the range 0..0).
    int percent() const { return percentOf(m_min, m_max, m_pos); }
    QString percentText() const { return QStringLiteral("%1%").arg(percent()); }
    static int percentOf(int minimum, int maximum, int position);

    QSize sizeHint() const override { return QSize(300, 22); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
};
