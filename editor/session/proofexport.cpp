#include "proofexport.h"

#include "atomicwrite.h"
#include "editsession.h"
#include "pagecomposer.h"
#include "pagerecord.h"
#include "pagesnapshot.h"
#include "paths.h"
#include "templateloader.h"
#include "textview.h"

#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>

namespace {

// The shading picture at the page's height; its width grows in the same proportion as the height
// from the editor's page rectangle, so the gutter covers the same part of the page.
QImage shadingAt(const QImage &shading, int pageHeight, int screenPageHeight)
{
    if (shading.isNull() || pageHeight <= 0)
        return QImage();
    int w = shading.width();
    if (screenPageHeight > 0)
        w = std::max(1, int(std::lround(double(w) * pageHeight / screenPageHeight)));
    return shading.scaled(w, pageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A text item drawn on the PDF as the composer draws it on a canvas: turned about its box centre,
// plain text as text, outlined text as its stroked and filled outline.
void drawText(QPainter &p, QPaintDevice *device, const CTextView &v)
{
    if (v.lines().isEmpty())
        return;
    const QFont f = v.font(device);
    const QFontMetricsF fm(f, device);
    const QRect box = v.box();
    const double bw = box.width(), bh = box.height();
    p.save();
    p.translate(box.left() + box.width() / 2, box.top() + box.height() / 2);
    p.rotate(v.angle());
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing, v.outlined());
    const double lineStep = v.tallestLine() + v.lineSpacing();
    for (int i = 0; i < v.lines().size(); ++i) {
        const QString &line = v.lines().at(i);
        const QRectF rect(-bw / 2, lineStep * i - bh / 2, bw, lineStep);
        const double advance = fm.horizontalAdvance(line);
        double x = rect.left();
        if (v.align() == 2)
            x += (rect.width() - advance) / 2;
        else if (v.align() == 3)
            x += rect.width() - advance;
        const QPointF baseline(x, rect.top() + fm.ascent());
        if (!v.outlined()) {
            p.setPen(v.textColor());
            p.drawText(baseline, line);
            continue;
        }
        QPainterPath path;
        path.addText(baseline, f, line);
        QPen pen(v.frameColor(), v.outlineWidth());
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
        p.fillPath(path, v.textColor());
    }
    p.restore();
}

} // namespace

ProofExport::ProofExport(QObject *parent) : QObject(parent) {}

ProofExport::~ProofExport()
{
    cancel();
}

QList<ProofSheet> ProofExport::sheets(int pageCount, bool facing)
{
    QList<ProofSheet> out;
    if (pageCount <= 0)
        return out;
    if (!facing) {
        for (int i = 1; i <= pageCount; ++i)
            out.append(ProofSheet{i, 0, true});
        return out;
    }
    out.append(ProofSheet{1, 0, false});
    if (pageCount == 1)
        return out;
    int i = 2;
    for (; i + 1 < pageCount; i += 2)
        out.append(ProofSheet{i, i + 1, true});
    if (i < pageCount)
        out.append(ProofSheet{i, 0, true});
    out.append(ProofSheet{pageCount, 0, true});
    return out;
}

QSize ProofExport::pagePixels(const ProofSource &source)
{
    return QSize(int(std::lround(source.inches.width() * source.dpi)),
                 int(std::lround(source.inches.height() * source.dpi)));
}

ProofSource ProofExport::snapshot(const EditSession &session, int screenPageHeight)
{
    ProofSource s;
    for (const auto &page : session.pages())
        s.pages.push_back(PageSnapshot::copyPage(*page));
    s.inches = QSizeF(session.productWidth(), session.productHeight());
    s.facing = session.templateMain().pagestyle == 2;
    if (s.facing && !session.templateFolder().isEmpty()) {
        s.leftShading = QImage(paths::resolveNoCase(session.templateFolder(), QStringLiteral("left.bmp")));
        s.rightShading = QImage(paths::resolveNoCase(session.templateFolder(), QStringLiteral("right.bmp")));
    }
    s.screenPageHeight = screenPageHeight;
    return s;
}

QImage ProofExport::composePage(const ProofSource &source, int number, bool leftPage, DisplayScale *scale)
{
    if (number < 1 || number > int(source.pages.size()))
        return QImage();
    CPageRecord *page = source.pages[size_t(number - 1)].get();
    const QSize size = pagePixels(source);
    CPageComposer c;
    c.load(page, size, number);
    for (int i = c.textViewCount() - 1; i >= 0; --i)
        c.removeTextView(i);
    if (source.facing) {
        const int band = int(double(size.width()) / source.inches.width() * 0.2);
        c.setSpread(SpreadDecoration{
            band, leftPage,
            shadingAt(leftPage ? source.leftShading : source.rightShading, size.height(), source.screenPageHeight)});
    }
    c.compose();
    if (scale)
        *scale = c.scale();
    return c.canvas();
}

bool ProofExport::write(const ProofSource &source, const QString &path, const std::atomic_bool *cancel,
                        const std::function<void(int, int)> &progress)
{
    const QList<ProofSheet> list = sheets(int(source.pages.size()), source.facing);
    const QSize pagePx = pagePixels(source);
    if (list.isEmpty() || pagePx.isEmpty())
        return false;
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    auto layoutFor = [&source](const ProofSheet &sheet) {
        const double w = source.inches.width() * (sheet.second ? 2 : 1);
        return QPageLayout(QPageSize(QSizeF(w, source.inches.height()), QPageSize::Inch), QPageLayout::Portrait,
                           QMarginsF());
    };
    return atomicwrite::write(path, [&](QIODevice &device) {
        QPdfWriter writer(&device);
        writer.setResolution(source.dpi);
        writer.setCreator(QStringLiteral("DesignCore"));
        writer.setPageLayout(layoutFor(list.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        for (int s = 0; s < list.size(); ++s) {
            if (cancelled())
                break;
            const ProofSheet &sheet = list.at(s);
            if (s > 0) {
                writer.setPageLayout(layoutFor(sheet));
                if (!writer.newPage())
                    break;
            }
            const int pages[2] = {sheet.first, sheet.second};
            for (int k = 0; k < 2 && pages[k] > 0 && !cancelled(); ++k) {
                const bool leftPage = sheet.second ? k == 0 : sheet.leftPage;
                const QRect target(QPoint(k * pagePx.width(), 0), pagePx);
                DisplayScale scale;
                const QImage image = composePage(source, pages[k], leftPage, &scale);
                if (image.isNull())
                    continue;
                painter.drawImage(target, image);
                // the texts on top, inside their own page
                CPageRecord *page = source.pages[size_t(pages[k] - 1)].get();
                painter.save();
                painter.setClipRect(target);
                painter.translate(target.topLeft());
                for (int t = page->textCount() - 1; t >= 0; --t) {
                    const CTextView view(page->text(t), scale);
                    drawText(painter, &writer, view);
                }
                painter.restore();
            }
            if (progress)
                progress(s + 1, int(list.size()));
        }
        painter.end();
        return !cancelled();
    });
}

bool ProofExport::start(ProofSource source, const QString &path)
{
    if (m_running)
        return false;
    m_running = true;
    m_path = path;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    auto cancel = m_cancel;
    m_jobs.start([this, source = std::move(source), path, cancel](auto report) {
        const bool ok = write(source, path, cancel.get(), [this, &report](int done, int total) {
            report([this, done, total] { emit progress(done, total); });
        });
        report([this, ok] { onWorkerEnded(ok); });
    });
    return true;
}

void ProofExport::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

void ProofExport::onWorkerEnded(bool ok)
{
    if (!m_running)
        return;
    m_running = false;
    // a cancel that came after the file was written is too late: the PDF is there
    const bool cancelled = !ok && m_cancel && m_cancel->load();
    emit finished(ok, cancelled, m_path);
}
