#pragma once
// What the drawing code accepts from its input, whatever a template, an edit file or a photo
// asks for. Beyond these a picture is not decoded and a layer is not drawn, so no record can make
// the editor allocate more than a few hundred megabytes for one image.
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace renderlimits {

// Photos: the largest cameras give 150 megapixels (14204 x 10652); a stitched panorama may be
// longer than wide, but not beyond 32768 pixels. A decode that needs more memory than a photo
// of that size is stopped by the reader.
inline constexpr int kMaxPhotoSide = 32768;
inline constexpr qint64 kMaxPhotoPixels = 160'000'000;
inline constexpr qint64 kMaxPhotoFileBytes = qint64(512) << 20;
inline constexpr int kPhotoAllocationMB = 1024;

// Pictures decoded at their own size (masks, stamps, frame tiles): no larger than a page.
inline constexpr int kMaxPictureSide = 12000;
inline constexpr qint64 kMaxPicturePixels = 64'000'000;
inline constexpr int kPictureAllocationMB = 512;

// Screen images: the page canvas and the working images of one layer (a layer's bounding
// rectangle). 12000 pixels are more than any screen shows; 36 megapixels (144 MB) an image.
inline constexpr int kMaxImageSide = 12000;
inline constexpr qint64 kMaxImagePixels = 36'000'000;

// Positions and sizes that are not drawn are still kept in range, so arithmetic on them cannot
// overflow: every screen coordinate is clamped to +-2^24.
inline constexpr int kMaxCoordinate = 1 << 24;

// Text in screen pixels: em size and line spacing (either sign), outline width.
inline constexpr double kMaxTextPixels = 4000;
inline constexpr double kMaxOutlinePixels = 1000;

// A restored zoom outside this range is taken as the nearest end (the zoom steps give 0.6 to 2.0).
inline constexpr float kMinZoom = 0.1f, kMaxZoom = 10.0f;

inline bool imageSizeAllowed(const QSize &s)
{
    return s.width() > 0 && s.height() > 0 && s.width() <= kMaxImageSide && s.height() <= kMaxImageSide &&
           qint64(s.width()) * s.height() <= kMaxImagePixels;
}

inline int clampCoordinate(qint64 v)
{
    return int(std::clamp<qint64>(v, -kMaxCoordinate, kMaxCoordinate));
}

// A finite value within [-limit, limit]; not a number gives 0.
inline double clampFinite(double v, double limit)
{
    if (std::isnan(v))
        return 0.0;
    return std::clamp(v, -limit, limit);
}

} // namespace renderlimits
