#pragma once
// The one codec module: GBK on disk and on the wire, UTF-8 / QString in memory.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace gbk {
QByteArray encode(const QString &text);
// Appends the GBK form of text to out (writing a file line by line without a copy of it all).
void appendEncoded(QByteArray &out, QStringView text);
QString decode(const QByteArray &bytes);
// Length of a text in GBK bytes (what the original's byte limits count).
int byteLength(const QString &text);
// The longest prefix of text whose GBK form has at most maxBytes bytes, never splitting a character.
QString truncateToBytes(const QString &text, int maxBytes);
} // namespace gbk
