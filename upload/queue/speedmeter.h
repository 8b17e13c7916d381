#pragma once
// The arithmetic of the progress panel: bytes done of the file, the percentage, and the speed
// as an average that rises at once and falls by halves, checked once a second.
#include <QString>
#include <QtGlobal>

class SpeedMeter
{
public:
    static constexpr double kGoodKbPerSecond = 35;
    static constexpr double kMediumKbPerSecond = 15;
    static constexpr double kFloor = 0.1; // an average below it is 0
    static constexpr double kShownFactor = 1.1;
    static constexpr int kStallMs = 120000; // the speed display stops after this long without bytes

    // A transfer starts: `total` is the local file's size. Counters stay as they are (done
    // begins with the size already on the server, reported as the first bytes).
    void start(qint64 total);
    // Stops the speed display and zeroes every counter.
    void stop();
    bool isRunning() const { return m_running; }

    // Bytes just written (or found on the server already).
    void add(qint64 bytes);
    // One second passed: the average follows the bytes of that second. False when the line has
    // been silent for the stall time; the display then stops.
    bool tick(int elapsedMs = 1000);

    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    double average() const { return m_average; }
    // done * 100 / total, truncated, kept within 0 to 100.
    int percent() const;

    // "完成:%.3fKB/%.3fKB" (1 KB = 1000 bytes).
    QString amountText() const;
    // "上传..%d%"
    QString statusText() const;
    QString speedText() const { return speedText(m_average); }
    static QString speedText(double average);

private:
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_thisSecond = 0;
    double m_average = 0;
    int m_silentMs = 0;
    bool m_running = false;
};
