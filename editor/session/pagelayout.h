#pragma once
// Where the pages stand in the page display area: the page rectangles for a client size and the
// product's proportions, and the margin band of facing pages. The page display window places its
// work edit windows on them; the pages' display scales follow from their sizes.
#include "coords.h"

#include <QSize>

struct PageLayout
{
    PixRect left;  // the single page, or the left page of facing pages
    PixRect right; // lies against the left one with the same size
    int marginBand = 0;

    // For facing pages the client's width is halved. The page takes the full height when the
    // space is relatively wider than the product (a single page centred, the left one of a pair
    // against the middle), else the full width, centred vertically. A product without proportions
    // gives empty rectangles.
    static PageLayout compute(const QSize &client, float productWidth, float productHeight, bool facingPages);
};
