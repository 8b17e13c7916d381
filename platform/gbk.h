#pragma once
// The one codec module: GBK on disk and on the wire, UTF-8 / QString in memory.
#include <QByteArray>
#include <QString>

namespace gbk {
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// Length of a text in GBK bytes (what the original's byte limits count).
int byteLength(const QString &text);
// The longest prefix of text whose GBK form has at most maxBytes bytes, never splitting a character.
QString truncateToBytes(const QString &text, int maxBytes);
} // namespace gbk
