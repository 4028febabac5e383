// What one definition file may hold, checked on its bytes before they are
// parsed: parsing and loading a file cost memory and time that grow with
// its items and with the length of its attribute values (a column list
// several times as long as its form is wide), so a hostile file is refused
// before any of that is spent.
#pragma once

#include <cstddef>
#include <string_view>

namespace tovrel {

// Stateless; any thread.
namespace DefinitionBounds {

// Real forms have a few hundred items; a hundred times that is still
// loaded in a fraction of a second and a few megabytes.
inline constexpr size_t kMaxItems = 20000;
// Items and the checks and options below them: a real item has a
// handful.
inline constexpr size_t kMaxElements = 10 * kMaxItems;
// The longest real value (a list of codes or columns) has a few dozen
// bytes; one of 64 KiB names thousands of columns.
inline constexpr size_t kMaxAttributeBytes = size_t{64} * 1024;

// True when the file's markup stays within the bounds above. False with
// the bound that was passed written to the debug log; nothing recorded
// (the caller records the failure). Markup inside comments, CDATA
// sections and processing instructions is not counted; a text that is
// not well formed is scanned as far as it goes and left to the parser.
bool Hold(std::string_view xml, const char* method);
}  // namespace DefinitionBounds

}  // namespace tovrel
