// Scheme and host of the filing service's publication server (stylesheets)
// and of its schema namespaces, put in front of the paths of every output
// document.
#pragma once

namespace tovrel {

inline constexpr char16_t kStylesheetBase[] = u"https://kalvo.example";
inline constexpr char16_t kNamespaceBase[] = u"https://kalvo.example";

}  // namespace tovrel
