/*
 * Converts between a block's stored values and COM VARIANTs and lets controls read and write a
 * Block as a property bag. ValueToVariant turns integers, doubles, strings, booleans, colours,
 * fonts and picture references into variants, creating font and picture objects. VariantToValue
 * goes the other way for numbers, strings, booleans and fonts. BlockBag answers IPropertyBag and
 * IPropertyBag2 over the same block through those two functions. It remembers each font it hands
 * out, so a control's write-back keeps the stored face, size and character set.
 */
#include "runtime/forms/propbag.h"

#include <olectl.h>

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/forms/picture.h"

namespace rt::forms {
namespace {

bool FontToValue(IUnknown* unk, Value* out) {
    const auto font = com::Ptr<IUnknown>(unk).As<IFont>(IID_IFont);
    if (!font) return false;
    FontValue f;
    com::Bstr name;
    if (SUCCEEDED(font->get_Name(name.Put())) && name.get()) f.name = name.get();
    CY size{};
    font->get_Size(&size);
    // CY is fixed point scaled by 10000: a stored 97500 becomes 9.75 points.
    f.size = static_cast<double>(size.int64) / 10000.0;
    BOOL b = FALSE;
    font->get_Bold(&b); f.bold = b;
    font->get_Italic(&b); f.italic = b;
    font->get_Underline(&b); f.underline = b;
    font->get_Strikethrough(&b); f.strikethrough = b;
    SHORT cs = 0;
    font->get_Charset(&cs);
    f.charset = cs;
    *out = f;
    return true;
}

// Reads and writes go straight to the caller's Block, which must outlive the bag; pictures are
// resolved against base_.
class BlockBag final : public IPropertyBag, public IPropertyBag2 {
public:
    BlockBag(Block* block, std::wstring base) : block_(block), base_(std::move(base)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown is answered through the IPropertyBag base, so both interface queries yield the
        // same identity pointer.
        if (riid == IID_IUnknown || riid == IID_IPropertyBag) *ppv = static_cast<IPropertyBag*>(this);
        else if (riid == IID_IPropertyBag2) *ppv = static_cast<IPropertyBag2*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG r = --refs_;
        if (!r) delete this;
        return r;
    }

    // IPropertyBag
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* var, IErrorLog* log) override {
        if (!name || !var) return E_POINTER;
        const Value* v = block_->Find(name);
        // A name absent from the block fails, leaving the caller's variant untouched.
        if (!v) return E_INVALIDARG;
        // The caller's vt on entry is the wanted type; VT_EMPTY accepts whatever the stored value
        // converts to.
        const VARTYPE wanted = var->vt;
        com::Variant got;
        if (!ValueToVariant(*v, base_, got.Put())) return E_FAIL;
        // Only fonts that came out as objects are remembered, before any coercion below replaces
        // them.
        if (auto* f = std::get_if<FontValue>(v); f && got.vt() == VT_DISPATCH) Remember(got.get()->pdispVal, *f);
        if (wanted != VT_EMPTY && wanted != got.vt()) {
            com::Variant conv;
            const HRESULT hr = VariantChangeType(conv.get(), got.get(), 0, wanted);
            if (FAILED(hr)) return hr;
            got = std::move(conv);
        }
        // The old contents are released before the result is moved in, so the caller owns exactly
        // one value.
        VariantClear(var);
        *var = got.Detach();
        return S_OK;
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* var) override {
        if (!name || !var) return E_POINTER;
        Value v;
        if (!VariantToValue(*var, &v)) return E_INVALIDARG;
        // A font written back is matched against those this bag handed out, keeping their stored
        // face, size and charset.
        if (auto* f = std::get_if<FontValue>(&v)) *f = Recall(*var, *f);
        block_->Set(name, std::move(v));
        return S_OK;
    }

    // IPropertyBag2
    STDMETHODIMP Read(ULONG count, PROPBAG2* props, IErrorLog* log, VARIANT* values, HRESULT* errors) override {
        if (!props || !values) return E_POINTER;
        HRESULT all = S_OK;
        for (ULONG i = 0; i < count; ++i) {
            VariantInit(&values[i]);
            // Each slot carries its property's requested vt into the single-property Read; a
            // failed slot is reset to empty, the overall result becomes E_FAIL, and the other
            // slots still load.
            values[i].vt = props[i].vt;
            const HRESULT hr = Read(props[i].pstrName, &values[i], log);
            if (FAILED(hr)) {
                VariantInit(&values[i]);
                all = E_FAIL;
            }
            if (errors) errors[i] = hr;
        }
        return all;
    }
    STDMETHODIMP Write(ULONG count, PROPBAG2* props, VARIANT* values) override {
        if (!props || !values) return E_POINTER;
        for (ULONG i = 0; i < count; ++i) {
            const HRESULT hr = Write(props[i].pstrName, &values[i]);
            // Stops at the first failing property; those written before it stay in the block.
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    STDMETHODIMP CountProperties(ULONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<ULONG>(block_->properties.size());
        return S_OK;
    }
    STDMETHODIMP GetPropertyInfo(ULONG first, ULONG count, PROPBAG2* props, ULONG* got) override {
        if (!props || !got) return E_POINTER;
        *got = 0;
        // The range is clipped to the block's end, so *got can be smaller than count.
        for (ULONG i = 0; i < count && first + i < block_->properties.size(); ++i) {
            const auto& p = block_->properties[first + i];
            PROPBAG2 info{};
            info.dwType = PROPBAG2_TYPE_DATA;
            com::Variant v;
            // The type is found by converting the value, which for a picture loads its file; if
            // conversion fails the vt stays VT_EMPTY.
            if (ValueToVariant(p.value, base_, v.Put())) info.vt = v.vt();
            const size_t bytes = (p.key.size() + 1) * sizeof(wchar_t);
            // Each name is allocated with CoTaskMemAlloc for the caller to free; on allocation
            // failure, the names already returned stay counted in *got.
            info.pstrName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!info.pstrName) return E_OUTOFMEMORY;
            memcpy(info.pstrName, p.key.c_str(), bytes);
            props[i] = info;
            ++*got;
        }
        return S_OK;
    }
    STDMETHODIMP LoadObject(LPCOLESTR, DWORD, IUnknown*, IErrorLog*) override { return E_NOTIMPL; }

private:
    // The platform's font object reports the face and size it realised, which
    // may differ from those asked for (a missing face): a font this bag handed
    // out is written back with the name, size and character set it was given.
    void Remember(IDispatch* font, const FontValue& stored) {
        if (auto unk = com::Ptr<IDispatch>(font).As<IUnknown>(IID_IUnknown)) given_.emplace_back(unk, stored);
    }
    FontValue Recall(const VARIANT& var, const FontValue& read) const {
        const VARIANT* src = var.vt == (VT_BYREF | VT_VARIANT) ? var.pvarVal : &var;
        // Comparison is by IUnknown pointer, which is the reliable COM identity; a font this bag
        // did not hand out keeps what was written.
        const auto unk = com::Ptr<IUnknown>(src->punkVal).As<IUnknown>(IID_IUnknown);
        if (!unk) return read;
        for (const auto& g : given_) {
            if (g.first.get() != unk.get()) continue;
            // Face, size and charset come from the stored entry; the four style flags come from
            // what the control wrote.
            FontValue f = g.second;
            f.bold = read.bold;
            f.italic = read.italic;
            f.underline = read.underline;
            f.strikethrough = read.strikethrough;
            return f;
        }
        return read;
    }

    // Holds a reference on each font handed out for the bag's whole life.
    std::vector<std::pair<com::Ptr<IUnknown>, FontValue>> given_;
    // Starts at one for the creator; CreateBlockPropertyBag releases that after its query.
    ULONG refs_ = 1;
    Block* block_;
    std::wstring base_;
};

}  // namespace

bool ValueToVariant(const Value& value, const std::wstring& pictureBase, VARIANT* out) {
    VariantInit(out);
    if (auto* i = std::get_if<std::int64_t>(&value)) {
        // Values that fit 32 bits become VT_I4; e.g. 3000000000 becomes the double 3e9.
        if (*i >= INT32_MIN && *i <= INT32_MAX) *out = com::Variant(static_cast<long>(*i)).Detach();
        else *out = com::Variant(static_cast<double>(*i)).Detach();
        return true;
    }
    if (auto* d = std::get_if<double>(&value)) {
        *out = com::Variant(*d).Detach();
        return true;
    }
    if (auto* s = std::get_if<std::wstring>(&value)) {
        *out = com::Variant(std::wstring_view(*s)).Detach();
        // A null BSTR means the string could not be allocated, which is reported as failure.
        return out->bstrVal != nullptr;
    }
    if (auto* b = std::get_if<bool>(&value)) {
        *out = com::Variant(*b).Detach();
        return true;
    }
    if (auto* c = std::get_if<Colour>(&value)) {
        *out = com::Variant(static_cast<long>(c->value)).Detach();
        return true;
    }
    if (auto* f = std::get_if<FontValue>(&value)) {
        FONTDESC fd{sizeof(FONTDESC)};
        fd.lpstrName = const_cast<LPOLESTR>(f->name.c_str());
        // Points go back to CY's fixed point, rounded: 9.75 becomes 97500.
        fd.cySize.int64 = static_cast<LONGLONG>(std::llround(f->size * 10000.0));
        // Boldness is kept only as two weights, 700 or 400, so any other weight is lost on a round
        // trip.
        fd.sWeight = static_cast<SHORT>(f->bold ? FW_BOLD : FW_NORMAL);
        fd.sCharset = static_cast<SHORT>(f->charset);
        fd.fItalic = f->italic;
        fd.fUnderline = f->underline;
        fd.fStrikethrough = f->strikethrough;
        IDispatch* disp = nullptr;
        if (FAILED(OleCreateFontIndirect(&fd, IID_IDispatch, reinterpret_cast<void**>(&disp)))) return false;
        out->vt = VT_DISPATCH;
        out->pdispVal = disp;
        return true;
    }
    const auto& p = std::get<PictureRef>(value);
    // A relative picture file is resolved against pictureBase; a missing or unreadable file makes
    // the conversion fail.
    const auto pic = LoadPictureFile(ResolvePicturePath(p.file, pictureBase));
    auto disp = pic.As<IDispatch>(IID_IDispatch);
    if (!disp) return false;
    out->vt = VT_DISPATCH;
    out->pdispVal = disp.Detach();
    return true;
}

bool VariantToValue(const VARIANT& v, Value* out) {
    const VARIANT* src = &v;
    // A by-reference variant is followed one level, as some callers pass their arguments that way.
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) src = v.pvarVal;
    switch (src->vt) {
    case VT_I1: *out = std::int64_t{src->cVal}; return true;
    case VT_UI1: *out = std::int64_t{src->bVal}; return true;
    case VT_I2: *out = std::int64_t{src->iVal}; return true;
    case VT_UI2: *out = std::int64_t{src->uiVal}; return true;
    case VT_I4: case VT_INT: *out = std::int64_t{src->lVal}; return true;
    // Unsigned 32-bit values keep their magnitude: 0xFFFFFFFF is stored as 4294967295, not -1.
    case VT_UI4: case VT_UINT: *out = std::int64_t{src->ulVal}; return true;
    case VT_I8: *out = std::int64_t{src->llVal}; return true;
    // Infinities and NaN have no written form: refused.
    case VT_R4: *out = static_cast<double>(src->fltVal); return std::isfinite(src->fltVal);
    case VT_R8: case VT_DATE: *out = src->dblVal; return std::isfinite(src->dblVal);
    // Currency is scaled back from fixed point: 12345 becomes 1.2345.
    case VT_CY: *out = static_cast<double>(src->cyVal.int64) / 10000.0; return true;
    case VT_BOOL: *out = src->boolVal != VARIANT_FALSE; return true;
    case VT_BSTR:
        *out = std::wstring(src->bstrVal ? src->bstrVal : L"", src->bstrVal ? SysStringLen(src->bstrVal) : 0);
        return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        // Only objects that answer IFont are accepted; any other object fails.
        return FontToValue(src->punkVal, out);
    default:
        return false;
    }
}

HRESULT CreateBlockPropertyBag(Block* block, const std::wstring& pictureBase, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!block) return E_INVALIDARG;
    auto* bag = new (std::nothrow) BlockBag(block, pictureBase);
    if (!bag) return E_OUTOFMEMORY;
    const HRESULT hr = bag->QueryInterface(riid, ppv);
    // Drops the creator's reference: on success the caller's pointer holds the only one, and on a
    // failed query this deletes the bag.
    bag->Release();
    return hr;
}

}  // namespace rt::forms
