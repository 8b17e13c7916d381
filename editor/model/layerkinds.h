#pragma once
// Layer kinds: the "layclass" value of a template and the "layerclass" of edit data.

enum LayerKind : int {
    LAYER_MASKPHOTO = 0,   // photo shown through the layer's picture used as shape mask
    LAYER_PHOTO = 1,       // photo inside a border frame made of frame tiles
    LAYER_STAMP = 2,       // picture decoration, takes no photo
    LAYER_ARTFRAME = 6,    // photo shown through a png art frame ("_p.png", "_m.bmp")
    LAYER_BLACKSTAMP = 7,  // stamp whose file name begins with "black", takes no photo
    LAYER_BGPHOTO = 12,    // page background replaced by a photo or a self-designed page picture
    LAYER_BGGRADIENT = 13, // page background replaced by a gradient colour
    LAYER_BGCOLOR = 15,    // page background replaced by a solid colour
    LAYER_BGPICTURE = 16,  // page background replaced by a library background picture
};

// Kinds held by a page's background record rather than its layer list.
constexpr bool isBackgroundKind(int kind)
{
    return kind == LAYER_BGPHOTO || kind == LAYER_BGGRADIENT || kind == LAYER_BGCOLOR || kind == LAYER_BGPICTURE;
}

// Kinds that must hold a photo before the product can be ordered.
constexpr bool needsPhoto(int kind)
{
    return kind != LAYER_STAMP && kind != LAYER_BLACKSTAMP;
}
