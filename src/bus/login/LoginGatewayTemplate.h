// The element tree of the sign-in screen, built in code when the template "UI/LoginGatewayView"
// is missing. It carries the paths LoginGateway looks up ("Card/Title",
// "Card/AgreementRow/TermsLink/Text", "LegalPopupOverlay/PopupCard/ScrollView/Viewport/Content",
// …); LoginGateway restyles it like any template.
#pragma once

#include "host/objects/GameObject.h"

namespace Bus {

// Builds the tree under `root` (the view's stretched element) unless it already has a "Card".
void BuildLoginGatewayFallback(host::GameObject* root);

} // namespace Bus
