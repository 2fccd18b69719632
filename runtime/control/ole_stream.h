// Stored properties in a stream (IPersistStreamInit): the entries of a
// property bag written one after another.
//
// Format: "RTPB", a version, the entry count, then per entry the key and
// the value (its VARTYPE and data). Scalars, decimals, strings, arrays of
// these (any dimensions; arrays of variants hold any of these) and objects
// that persist to a stream (IPersistStream or IPersistStreamInit: fonts,
// pictures) are kept; for any other value the save fails (STG_E_CANTSAVE)
// rather than drop it. An empty object reference is stored as empty.
// A stored standard picture loads as its file's bytes (a byte array); a
// byte array, picture or text value longer than kMaxStoredLength
// (properties.h) loads as missing and the entries after it load.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "runtime/control/propbag.h"

namespace rt::control {

HRESULT SaveBagToStream(const MemoryPropertyBag& bag, IStream* stream);
// Appends the stream's entries to bag. STG_E_READFAULT / E_FAIL on a short or
// foreign stream; the stream position is then unspecified.
HRESULT LoadBagFromStream(IStream* stream, MemoryPropertyBag& bag);

}  // namespace rt::control
