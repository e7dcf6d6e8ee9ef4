/*
 * Configures a horizontal layout group that positions children without resizing them.
 */
#include "host/ui/builder/Part.h"

#include "host/ui/layout/LayoutGroup.h"

namespace host::ui {

void LayOutAsRow(GameObject* object, float spacing) {
    auto* row = object->AddComponent<HorizontalLayoutGroup>();
    row->childAlignment = TextAnchor::MiddleCenter;
    row->spacing = spacing;
    // Both control flags stay off, so sizes set by a Placement survive.
    row->childControlWidth = false;
    row->childControlHeight = false;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
}

} // namespace host::ui
