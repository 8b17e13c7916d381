#pragma once
// Per-pixel rules of layer drawing. Every working image is a 24-bit picture held as
// QImage::Format_RGB32 (the raster engine paints it directly; the alpha byte is ignored and
// written as 0xFF). Blends work per colour channel on bytes and divide by 256 (a shift by 8),
// as the edit data expects; a mask value is the first byte of the mask pixel (blue), or the pixel
// itself in a mask held at one byte a pixel (Format_Grayscale8 or Format_Alpha8, see maskBytes).
#include <QImage>

namespace blend {
// A BW x BH working image filled with one colour.
QImage filled(int width, int height, QRgb color);
// Converts to RGB32 unless it already is (a no-op share for RGB32 input).
QImage toRgb32(const QImage &img);
// An opaque RGB32 copy: a transparent picture drawn over black (a photo shows no holes).
QImage opaqueRgb32(QImage img);

// m = 255 takes a, m = 0 takes b, otherwise (a * m + b * (255 - m)) / 256.
// dst may be a or b; all four images have the same size (smaller ones limit the area).
void mix(QImage &dst, const QImage &a, const QImage &b, const QImage &mask);

// The mask at one byte a pixel (Format_Grayscale8): the value the blends read of each pixel, a
// quarter of the memory of the RGB32 mask. A byte mask comes back as it is.
QImage maskBytes(const QImage &mask);

// Ring blend of a framed photo: m = 0 takes the photo, otherwise (frame * m + photo * (255 - m)) / 256.
void ringMix(QImage &dst, const QImage &frame, const QImage &photo, const QImage &ring);

// Every channel of the rectangle times 200 / 256 (the darkened margins of a spread).
void darken(QImage &img, const QRect &area);
// Every channel of the rectangle times the shading value m / 256; m = 255 keeps, m = 0 is black.
// `shading` is placed with its top-left at area.topLeft().
void multiply(QImage &img, const QRect &area, const QImage &shading);
// The same with `shading` placed at `origin`; only the pixels inside `area` are touched.
void multiply(QImage &img, const QRect &area, const QImage &shading, const QPoint &origin);
} // namespace blend
