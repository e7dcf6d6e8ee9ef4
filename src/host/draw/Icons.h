// Icons as vector shapes: an interface image whose sprite is "icon/NAME" is drawn as the
// named shape in its colour, fitted square into its rectangle and centred, so it stays crisp
// at any size and needs no picture file or font glyph. Several images stacked give an icon
// of several colours (a gift's box and its ribbon).
#pragma once

#include <string_view>
#include <vector>

#include "host/Math.h"

namespace host::draw {

// The sprite prefix that names an icon.
inline constexpr std::string_view IconPrefix = "icon/";

// The icons there are: star, gear, wheel, gift, gift-ribbon, reload, shuffle, check, note, plus,
// question, bead (a disc), shine (the light on a bead), key, and a padlock in three
// parts that stack: padlock, padlock-shackle, padlock-keyhole.
// A shape's triangles (three corners each) in the unit square, x right and y up; null for a
// name that is no icon. Built once per name.
const std::vector<Vec2>* IconTriangles(std::string_view sprite);

} // namespace host::draw
