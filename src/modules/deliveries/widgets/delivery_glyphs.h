/*
 * Names code points of the icon font as typed glyph constants, so drawing code passes a named
 * value instead of a bare number. As inline constexpr values they can be included in several
 * sources without duplicate definitions.
 */
#pragma once

#include "platform/material_icon.h"

// Icon font glyphs that only the delivery screens draw.
namespace DeliveryGlyphs {

inline constexpr MaterialIcon::Glyph deliveryDining = MaterialIcon::Glyph(0xea72);
inline constexpr MaterialIcon::Glyph flashOn = MaterialIcon::Glyph(0xe3e7);
inline constexpr MaterialIcon::Glyph history = MaterialIcon::Glyph(0xe889);
inline constexpr MaterialIcon::Glyph localShipping = MaterialIcon::Glyph(0xe558);
inline constexpr MaterialIcon::Glyph locationOn = MaterialIcon::Glyph(0xe0c8);
inline constexpr MaterialIcon::Glyph photoLibrary = MaterialIcon::Glyph(0xe413);
inline constexpr MaterialIcon::Glyph subdirectoryArrowRight = MaterialIcon::Glyph(0xe5da);

} // namespace DeliveryGlyphs
