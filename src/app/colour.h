#pragma once
// The colour type shared by the view models (no GUI library) and the window.

#include <cstdint>

namespace app {

// Colours are opaque sRGB written 0xRRGGBB.
using Colour = std::uint32_t;

}  // namespace app
