#pragma once
// The 256-byte header in front of a file sent to the HTTP upload endpoint.
#include <QByteArray>

constexpr int kUploadFrameHeaderSize = 256;
constexpr int kUploadFrameNameSize = 236;

// Offset 0: file size in decimal ASCII, 10 bytes, rest zero; 10: "Q-Tunnel"; 18: the remote name
// (GBK bytes), cut at 236 bytes, rest zero; 254: two zero bytes.
QByteArray uploadFrameHeader(qint64 fileSize, const QByteArray &remoteName);
