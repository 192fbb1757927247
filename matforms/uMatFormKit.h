#pragma once
// What the materials forms share: the idle step after the base's (the commands follow their base
// commands; Insert adds a row only from the table page).

class TCustomDocumentForm;
class TDocFormCommands;

namespace MatFormKit {

void FollowIdle(TCustomDocumentForm* form, TDocFormCommands* commands);

}  // namespace MatFormKit
