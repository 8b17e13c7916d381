#include "speedmeter.h"

#include <algorithm>

void SpeedMeter::start(qint64 total)
{
    m_total = std::max<qint64>(0, total);
    m_silentMs = 0;
    m_running = true;
}

void SpeedMeter::stop()
{
    m_running = false;
    m_total = 0;
    m_done = 0;
    m_thisSecond = 0;
    m_average = 0;
    m_silentMs = 0;
}

void SpeedMeter::add(qint64 bytes)
{
    if (bytes <= 0)
        return;
    m_done += bytes;
    m_thisSecond += bytes;
}

bool SpeedMeter::tick(int elapsedMs)
{
    const double kb = double(m_thisSecond) / 1000.0;
    m_average = kb >= m_average ? kb : (kb + m_average) / 2;
    if (m_average < kFloor)
        m_average = 0;
    if (m_thisSecond == 0)
        m_silentMs += elapsedMs;
    else
        m_silentMs = 0;
    m_thisSecond = 0;
    if (m_silentMs >= kStallMs) {
        m_running = false;
        return false;
    }
    return true;
}

int SpeedMeter::percent() const
{
    if (m_total <= 0)
        return 0;
    return int(std::clamp<qint64>(m_done * 100 / m_total, 0, 100));
}

QString SpeedMeter::amountText() const
{
    return QString::asprintf("完成:%.3fKB/%.3fKB", double(m_done) / 1000.0, double(m_total) / 1000.0);
}

QString SpeedMeter::statusText() const
{
    return QStringLiteral("上传..%1%").arg(percent());
}

QString SpeedMeter::speedText(double average)
{
    const double shown = average * kShownFactor;
    if (average >= kGoodKbPerSecond)
        return QString::asprintf("上传速度:%.2fkb/秒(网速好)", shown);
    if (average >= kMediumKbPerSecond)
        return QString::asprintf("上传速度:%.2fkb/秒(网速中等)", shown);
    return QString::asprintf("上传速度:%.2fkb/秒(网速差!网络电视,下载都有影响!)", shown);
}
