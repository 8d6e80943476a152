// GRPLINK's icon: a Program Manager group window holding four program items, drawn
// here as text and encoded as a 32 by 32, 16-colour .ico file at build time.
#ifndef KIT_GRPLINK_ICON_IMAGE_H
#define KIT_GRPLINK_ICON_IMAGE_H

#include <cstdint>
#include <vector>

namespace grplink {

constexpr int kIconSize = 32;
constexpr int kIconColours = 16;

struct PaletteColour {
  char key;  // the letter that stands for this colour in the drawing
  std::uint8_t red, green, blue;
};

// The standard 16 colours of a VGA display, in their usual order.
extern const PaletteColour kIconPalette[kIconColours];

// 32 rows of 32 letters, top row first; '.' is transparent.
extern const char* const kIconDrawing[kIconSize];

// Palette index of a drawing letter; -1 for transparent, -2 for a letter that is
// not in the palette.
int PaletteIndexOf(char key);

// The complete .ico file.
std::vector<std::uint8_t> EncodeIcon();

}  // namespace grplink

#endif
