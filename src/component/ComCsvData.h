// The COM interface's CSV data (a VARIANT) as the run reads it: the
// conversion at the edge of the facade, so that below it the run sees code
// page 932 bytes only. Pure functions: any thread may call them.
#pragma once

#include <tovrel/platform/Variant.h>
#include "csv/CsvInput.h"

namespace tovrel::ComCsvData {

// True for a string, a string by reference or a string array whose text
// is over kMaxFileSize bytes, measured as TextOf measures it (without
// converting or copying it); false for anything else.
bool IsOverLimit(const VARIANT& csvData);
// The caller's text (a string, a string by reference, an array of
// strings, one line each, or a value that converts to a string; a
// VARIANT by reference followed to one of them) as the run reads it;
// CsvInput::State::kNotText for anything else.
CsvInput TextOf(const VARIANT& csvData);

}  // namespace tovrel::ComCsvData
