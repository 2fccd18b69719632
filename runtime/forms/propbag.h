// The block of a COM control as its property bag: IPropertyBag and
// IPropertyBag2 over a definition block, keys without regard to case.
// Reading converts a definition value to a VARIANT (whole number VT_I4,
// decimal VT_R8, string VT_BSTR, Boolean VT_BOOL, colour VT_I4, font a
// standard font object, picture a standard picture object); writing converts
// back, so WriteProperties produces a block in the definition format.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <string>

#include "runtime/forms/definition.h"

namespace rt::forms {

// VARIANT <-> definition value. `pictureBase` is the folder that relative
// picture names are resolved against. ValueToVariant fails (false) for a
// picture that cannot be loaded or a value that has no VARIANT form.
bool ValueToVariant(const Value& value, const std::wstring& pictureBase, VARIANT* out);
bool VariantToValue(const VARIANT& v, Value* out);

// Creates a property bag over `block` (not owned; it must outlive the bag).
// Writes update the block: Write of an existing key replaces it.
HRESULT CreateBlockPropertyBag(Block* block, const std::wstring& pictureBase, REFIID riid, void** ppv);

}  // namespace rt::forms
