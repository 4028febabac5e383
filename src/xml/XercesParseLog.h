// The debug-log text for a fatal XML error: the line and column reach the
// log only, the caller sees the unexpected error alone.
#pragma once

#include <string>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class SAXParseException;
XERCES_CPP_NAMESPACE_END

namespace tovrel {

// Any thread may call it.
namespace XercesParseLog {

// The part after the message itself is limited to this many units.
inline constexpr size_t kMaxDetailLength = 1024;

// "想定しないエラーが発生しました。", a newline, then the exception's
// message followed by " (行番号: %d, 列番号: %d)".
std::u16string Text(const XERCES_CPP_NAMESPACE::SAXParseException& e);

}  // namespace XercesParseLog

}  // namespace tovrel
