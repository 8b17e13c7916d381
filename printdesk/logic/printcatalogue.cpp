#include "printcatalogue.h"

#include "atomicwrite.h"
#include "gbk.h"
#include "profile.h"

#include <QRegularExpression>
#include <QTemporaryFile>

#include <cmath>

namespace {
const QString kPrints = QStringLiteral("prints");
const QString kCount = QStringLiteral("printsnumb");
} // namespace

QString PrintCatalogue::formBody(const QString &storeId, const QString &password)
{
    return QStringLiteral("storeid=") + FormPost::escape(storeId) + QStringLiteral("&password=") +
           FormPost::escape(password);
}

bool PrintCatalogue::isAccepted(const QString &reply)
{
    // A reply that starts with the status is a refusal the server wrote without a catalogue.
    return !reply.isEmpty() && reply.indexOf(QLatin1String("status=0"), 1) > 0;
}

QString PrintCatalogue::fileText(const QString &reply)
{
    QString text = reply;
    text.replace(QLatin1String("<br>"), QLatin1String("\r\n"));
    return text;
}

bool PrintCatalogue::isWholeCatalogue(const QString &text)
{
    // Judged by the reader that loads the file, on the very bytes that would be written: a check of
    // its own would read sections and blanks differently (the first "]" or the last, which blanks
    // are trimmed) and let a catalogue through that then loads empty.
    QTemporaryFile file;
    if (!file.open())
        return false;
    const QByteArray bytes = gbk::encode(text);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    const QString path = file.fileName();
    Profile::forget(path);
    const Catalogue entries = load(path);
    Profile::forget(path);
    if (entries.isEmpty())
        return false;
    for (int i = 1; i <= entries.size(); ++i)
        if (entries[i - 1].pcode.isEmpty())
            return false;
    return true;
}

bool PrintCatalogue::save(const QString &reply, const QString &filePath)
{
    if (!isAccepted(reply))
        return false;
    const QString text = fileText(reply);
    if (!isWholeCatalogue(text))
        return false;
    if (!atomicwrite::write(filePath, gbk::encode(text)))
        return false;
    // The file may keep its size and time stamp; the cached parse must not be taken for it.
    Profile::forget(filePath);
    return true;
}

bool PrintCatalogue::download(const FormPost &post, const QString &storeId, const QString &password,
                              const QString &filePath)
{
    const QString reply = post.post(QLatin1String(kPath), formBody(storeId, password));
    return save(reply, filePath);
}

float PrintCatalogue::side(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0.0f;
    const double v = m.captured(0).trimmed().toDouble();
    if (!std::isfinite(v) || v < 0.0 || v > kMaxSide)
        return 0.0f;
    return float(v);
}

Catalogue PrintCatalogue::load(const QString &filePath)
{
    Catalogue entries;
    const ProfileReadScope scope;
    const int count = std::min(Profile::readInt(filePath, kPrints, kCount, 0), kMaxEntries);
    for (int i = 1; i <= count; ++i) {
        CatalogueEntry e;
        e.pcode = Profile::readString(filePath, QString::number(i), QStringLiteral("pcode"), QString(), kValueBuffer);
        e.name = Profile::readString(filePath, e.pcode, QStringLiteral("name"), QString(), kValueBuffer);
        e.x = side(Profile::readString(filePath, e.pcode, QStringLiteral("x"), QString(), kValueBuffer));
        e.y = side(Profile::readString(filePath, e.pcode, QStringLiteral("y"), QString(), kValueBuffer));
        entries.append(e);
    }
    return entries;
}
