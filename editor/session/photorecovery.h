#pragma once
// Bringing back the photos of the open product that went missing: the customer is asked once
// whether to look for them, picks the folder they are in now, confirms each photo found there
// under another name, and is told how many came back. Everything found is relinked as one undo
// step (EditSession::relinkFoundPhotos). The answers come through prompter() and pickers().
class EditSession;

namespace photorecovery {

// How many photos were relinked, and how many are still missing after it.
struct Outcome
{
    int relinked = 0;
    int missing = 0;
};

// With missing photos: asks "有N张照片找不到了,要找回吗?" and, when the customer says yes, finds().
// Without, asks nothing.
Outcome offer(EditSession &session);
// Lets the customer pick the folder and relinks what is found there and below it; the report
// "已找回N张,仍缺M张" follows a search. Nothing happens when the choice is cancelled.
Outcome find(EditSession &session);

} // namespace photorecovery
