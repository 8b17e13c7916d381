#pragma once
// One entry of the editor's upload list (a placed photo, a print photo or an order file),
// saved in "upload.spf" except for order files. The upload dialog owns the records.
#include <QString>

#include <memory>
#include <vector>

class CPhotoRecord
{
public:
    enum Status { Waiting = 0, Uploading = 1, Uploaded = 2 };

    QString srcFile;   // local file to upload
    QString dstFile;   // server name ("date\run\photo\N.jpg"; backslashes are the server's)
    int FileClass = 0; // 0 photo (re-encoded before upload), 4 order file (sent unchanged)
    int bchange = 0;
    float SizeW = 0.0f; // print size in `unit`
    float SizeH = 0.0f;
    int unit = 0;      // 0 inches, otherwise centimetres
    int pageindex = 0; // page on which the photo was placed
    int bvalue = 1;    // 1 = to upload; 0 = removed from the product
    int status = Waiting;
    int layerindex = 0; // not saved: layer holding the photo on its page
    int channel = -1;   // not saved: upload channel while being uploaded
};

using PhotoList = std::vector<std::unique_ptr<CPhotoRecord>>;
