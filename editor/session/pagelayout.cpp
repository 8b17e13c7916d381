#include "pagelayout.h"

#include <climits>
#include <cmath>

namespace {

// Truncates toward zero into 0..max, so that an absurd product size cannot overflow an int.
int truncated(double v, int max)
{
    if (!(v > 0.0))
        return 0;
    return v >= double(max) ? max : int(v);
}

// n x mul / div in float, the type of the product sizes; in double only where the float product
// would overflow.
int scaled(int n, float mul, float div, int max)
{
    const float v = float(n) * mul / div;
    return truncated(std::isfinite(v) ? double(v) : double(n) * double(mul) / double(div), max);
}

} // namespace

PageLayout PageLayout::compute(const QSize &client, float productWidth, float productHeight, bool facingPages)
{
    PageLayout l;
    const int W = facingPages ? client.width() / 2 : client.width();
    const int H = client.height();
    // A product without proportions (a broken link gives 0 x 0) keeps the page area empty
    // instead of dividing by zero.
    if (W <= 0 || H <= 0 || !(productWidth > 0.0f) || !(productHeight > 0.0f) || !std::isfinite(productWidth) ||
        !std::isfinite(productHeight))
        return l;

    // The product's proportions are floats and the page sizes are worked out in float, then
    // truncated: in double, 540 x 5 / 5.4 comes out just below 500 and the page loses a pixel.
    PixRect left;
    if (productWidth / productHeight <= float(W) / float(H)) {
        // The space is relatively wider than the page: full height.
        const int w = scaled(H, productWidth, productHeight, W);
        if (facingPages) {
            left.left = W - w;
            left.right = W;
        } else {
            left.left = (W - w) / 2;
            left.right = left.left + w;
        }
        left.top = 0;
        left.bottom = H;
    } else {
        const int h = scaled(W, productHeight, productWidth, H);
        left.left = 0;
        left.right = W;
        left.top = (H - h) / 2;
        left.bottom = H - left.top;
    }
    l.left = left;
    l.right = {left.right, left.top, 2 * left.right - left.left, left.bottom};
    l.marginBand = truncated(float(left.width()) / productWidth * 0.2, INT_MAX);
    return l;
}
