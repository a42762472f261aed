// The object base: the five fields and nine of the ten operations that every object shares.
//
// Each class derives from CObject<its interface> and supplies only Release, because each class
// gives back different things at its final release. The fields sit right behind the table
// pointer, in this order, before the fields of the class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include <frameinput/frameinput.h>

#include "platform/platform.h"

namespace frameinput {

constexpr std::size_t kNameSize = INPUT_NAME_SIZE;

// The name rules shared by every class: at most 31 bytes kept, always terminated.
void CopyName(char (&name)[kNameSize], const char *text);
void ReadName(const char (&name)[kNameSize], char *buffer);

// Memory comes from the platform (CPlatformAllocated): an empty base, which adds no field.
template <class Interface> class CObject : public Interface, public platform::CPlatformAllocated {
public:
    HRESULT INPUT_STDCALL QueryInterface(const void *, void **) override { return E_NOINTERFACE; }

    int32_t INPUT_STDCALL AddRef() override { return ++m_refCount; }

    void INPUT_STDCALL SetUserData(uint32_t value) override { m_userData = value; }
    uint32_t INPUT_STDCALL GetUserData() override { return m_userData; }

    void INPUT_STDCALL Attach(IInputObject *object, int32_t addReference) override {
        // Through the table, as a host's own Detach would be reached.
        this->Detach();
        m_attached = object;
        // A null object asked for a reference is linked as nothing: there is nobody to count.
        if (addReference == 1 && object != nullptr) {
            object->AddRef();
            m_holdsAttached = 1;
        } else {
            m_holdsAttached = 0;
        }
    }

    IInputObject *INPUT_STDCALL GetAttached() override { return m_attached; }

    void INPUT_STDCALL Detach() override {
        if (m_attached != nullptr && m_holdsAttached == 1) {
            m_attached->Release();
        }
        m_attached = nullptr;
        m_holdsAttached = 0;
    }

    void INPUT_STDCALL SetName(const char *name) override { CopyName(m_name, name); }
    void INPUT_STDCALL GetName(char *buffer) override { ReadName(m_name, buffer); }

protected:
    CObject() = default;
    ~CObject() = default;
    CObject(const CObject &) = delete;
    CObject &operator=(const CObject &) = delete;

    // The common first step of every Release. At zero the class gives back what it holds and
    // frees itself; m_attached is never given back there, only by Detach.
    int32_t DropReference() { return --m_refCount; }

private:
    int32_t m_refCount = 1;
    uint32_t m_userData = 0;
    int32_t m_holdsAttached = 0;
    char m_name[kNameSize] = {};
    IInputObject *m_attached = nullptr;
};

} // namespace frameinput
