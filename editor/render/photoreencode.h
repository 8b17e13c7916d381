#pragma once
// A placed photo is sent to the shop at its print resolution, not as the camera wrote it: the
// photo is scaled so that it covers the print size at 300 pixels per inch (120 per centimetre),
// keeping its aspect, never enlarged, turned upright as its Exif orientation says, and saved as a
// JPEG with the encoder's default settings (Qt's quality 75).
//
// A camera JPEG is decoded straight at (about) the size it is saved at: QImageReader's scaled
// decoding lets libjpeg skip most of the work, so a 24-megapixel photo never lies in memory at
// its own size. Photos come from the customer: only regular files are read, their declared size
// is checked before anything is decoded and the reader carries an allocation limit. A photo that
// cannot be re-encoded (not an image, damaged, too large to decode, the copy not writable) is
// sent as it is: its file is copied unchanged.
#include <QSize>
#include <QString>

class PhotoReencode
{
public:
    static constexpr int kPixelsPerInch = 300;
    static constexpr int kPixelsPerCm = 120;
    // What a re-encode may decode: 64 megapixels (256 MB as 32-bit pixels). A larger result
    // (a photo kept at its own size for a print it does not reach) is sent unchanged instead.
    static constexpr qint64 kMaxPixels = 64'000'000;
    static constexpr int kAllocationMB = 512;

    enum class Result {
        Reencoded, // the copy is the re-encoded photo
        Copied,    // the photo could not be re-encoded: the copy is the unchanged source
        Failed,    // no copy: the source is no readable file, or the copy could not be written
    };

    // The print size in pixels: width and height times 300 for unit 0 (inches), else times 120
    // (centimetres), truncated. Empty when a side is not a positive finite number of pixels.
    static QSize targetPixels(double width, double height, int unit);
    // The size a photo of `source` pixels is saved at for a print of `target` pixels: scaled with
    // its aspect so that it covers the target (the side that is relatively shorter meets it);
    // the photo's own size when that would have more pixels, or when the target is empty.
    static QSize coverSize(const QSize &source, const QSize &target);

    // Writes the copy of `source` for a print of width x height in `unit` to `copy` (replacing
    // what is there; folders are created). The copy is written whole or not at all.
    static Result reencode(const QString &source, const QString &copy, double width, double height, int unit);
};
