// The one implementation of IUnknown that the framework's COM objects share:
// the reference count, and QueryInterface over the interfaces the object
// derives from. An object derives from ComObject (or OwnerHeldComObject)
// and lists its interfaces as template arguments; the first one also stands
// for IUnknown. An interface reached only through
// another (ISequentialStream under IStream, IDispatch under an automation
// interface) or an identifier of the object's own is added by overriding
// FindInterface.
//
// The public stream header derives from it, so this header carries no _p
// suffix; hosts never name it.
#pragma once

#include <atomic>
#include <new>

#include "afx/ole/unknown.h"

namespace afx::internal {

// How an object's life ends.
enum class ComLifetime {
    // Made with new and holding one reference for its maker; the last
    // Release deletes it.
    Counted,
    // Lives where its owner put it (on the stack, inside another object).
    // The count starts at zero and only serves callers that balance their
    // references; Release never deletes the object.
    OwnerHeld,
};

template <ComLifetime Lifetime, class Primary, class... Others>
class ComObjectBase : public Primary, public Others... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = FindInterface(riid);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        if constexpr (Lifetime == ComLifetime::OwnerHeld) {
            // Never below zero, however unbalanced the callers are.
            ULONG refs = m_refs.load();
            while (refs > 0 && !m_refs.compare_exchange_weak(refs, refs - 1)) {
            }
            return refs > 0 ? refs - 1 : 0;
        } else {
            ULONG left = --m_refs;
            if (left == 0)
                delete this;
            return left;
        }
    }

protected:
    ComObjectBase() = default;
    virtual ~ComObjectBase() = default;
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

    // The object as the interface riid names, or null when it has none.
    // Overrides add their identifiers and fall back on this one.
    virtual void* FindInterface(REFIID riid)
    {
        if (riid == IID_IUnknown || riid == __uuidof(Primary))
            return static_cast<Primary*>(this);
        void* found = nullptr;
        ((found = found ? found : (riid == __uuidof(Others) ? static_cast<Others*>(this) : nullptr)), ...);
        return found;
    }

private:
    std::atomic<ULONG> m_refs{Lifetime == ComLifetime::Counted ? 1u : 0u};
};

// The base of objects made with new.
template <class Primary, class... Others>
using ComObject = ComObjectBase<ComLifetime::Counted, Primary, Others...>;
// The base of objects that live where their owner put them.
template <class Primary, class... Others>
using OwnerHeldComObject = ComObjectBase<ComLifetime::OwnerHeld, Primary, Others...>;

// Makes a new Object and gives the caller its interface riid: a class
// factory for RegisterComClass.
template <class Object>
HRESULT CreateComObject(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    Object* object = new (std::nothrow) Object();
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

} // namespace afx::internal
