// What a folder of definition files holds, as the tool tells the user: the
// versions of a form it has definitions for, so that an unknown version's
// error can list them and a version left out can be taken when there is
// only one.
//
// Reads the folder each time; any thread.
#pragma once

#include <string>
#include <vector>

namespace tovrel::cli {

namespace DefinitionFolder {

// An argument as the component takes it: trimmed of blanks, ideographic
// spaces and line ends.
std::string Trimmed(const std::string& utf8);
// The form code of a certificate kind ("005" -> "TEG840"); empty for an
// unknown kind. Both trimmed as the component trims them.
std::string FormOf(const std::string& kind);
// The versions V of the validation definitions FORM_V_vld.xml of the kind
// in the folder that have their template FORM_V_tpl.xml beside them,
// sorted; none when the folder cannot be read or the kind is unknown.
std::vector<std::string> VersionsOf(const std::string& folder, const std::string& kind);
// The forms of the certificate kinds with at least one version in the
// folder, as "001 TEG800 1.1" joined by ", "; empty for none.
std::string Contents(const std::string& folder);

}  // namespace DefinitionFolder

}  // namespace tovrel::cli
