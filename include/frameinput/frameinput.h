/*
 * frameinput: polled keyboard and mouse input for a host with a frame loop.
 *
 * The host calls CreateInputSystem once, makes a keyboard and a mouse from the system, sets their
 * cooperative level, acquires them, registers callbacks and calls Update on each device once a
 * frame. Every object is reference counted and reached only through its table of operations, whose
 * order is part of the binary interface.
 *
 * This header serves C99 and C++17 alike. In C++ each interface is an abstract struct; in C it is a
 * struct whose first member, lpVtbl, points to the table of operations:
 *
 *     C++:  keyboard->Update(keys);
 *     C:    keyboard->lpVtbl->Update(keyboard, keys);
 */
#ifndef FRAMEINPUT_FRAMEINPUT_H
#define FRAMEINPUT_FRAMEINPUT_H

/* The release this header belongs to; the build reads its version from these three lines. */
#define FRAMEINPUT_VERSION_MAJOR 1
#define FRAMEINPUT_VERSION_MINOR 0
#define FRAMEINPUT_VERSION_PATCH 0

#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#else
#ifndef _HRESULT_DEFINED
#define _HRESULT_DEFINED
typedef int32_t HRESULT;
#endif
#ifndef FRAMEINPUT_HANDLE_TYPES_DEFINED
#define FRAMEINPUT_HANDLE_TYPES_DEFINED
typedef void *HINSTANCE;
typedef void *HWND;
#endif
#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif
#endif

/* Table operations are callee-cleans, factory and callbacks caller-cleans. The two differ only on
   32-bit x86 Windows. */
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define INPUT_STDCALL __stdcall
#define INPUT_CDECL __cdecl
#else
#define INPUT_STDCALL
#define INPUT_CDECL
#endif

/* Exported functions of the library. Windows builds export by a module definition file; elsewhere
   the library is built with hidden visibility and exports only what carries this mark. */
#if defined(_WIN32)
#define FRAMEINPUT_API
#elif defined(__GNUC__)
#define FRAMEINPUT_API __attribute__((visibility("default")))
#else
#define FRAMEINPUT_API
#endif

#define INPUT_E_INVALIDARG ((HRESULT)0x89400000)   /* a required pointer argument is null */
#define INPUT_E_NOTSUPPORTED ((HRESULT)0x89400001) /* the operation is not offered */
#define INPUT_E_NODEVICE ((HRESULT)0x89400002)     /* the object holds no DirectInput device */

/* The cooperative levels of SetCooperativeLevel, DirectInput's DISCL_ values under names of the
   library's own, so that they are there where no dinput.h is and never clash with it. One of
   EXCLUSIVE and NONEXCLUSIVE, one of FOREGROUND and BACKGROUND, NOWINKEY optionally. */
#define INPUT_LEVEL_EXCLUSIVE 0x01u
#define INPUT_LEVEL_NONEXCLUSIVE 0x02u
#define INPUT_LEVEL_FOREGROUND 0x04u
#define INPUT_LEVEL_BACKGROUND 0x08u
#define INPUT_LEVEL_NOWINKEY 0x10u

/* The results of DirectInput that SetCooperativeLevel, Acquire, Unacquire and Update pass on to
   the host, on every platform, each named INPUT_ and the Windows SDK's own name. */
#ifdef __cplusplus
#define FRAMEINPUT_RESULT(value) static_cast<HRESULT>(value)
#else
#define FRAMEINPUT_RESULT(value) ((HRESULT)(value))
#endif
#define INPUT_S_FALSE FRAMEINPUT_RESULT(1)           /* DI_NOEFFECT: nothing to do */
#define INPUT_E_HANDLE FRAMEINPUT_RESULT(0x80070006) /* not a window of this platform */
#define INPUT_DIERR_OTHERAPPHASPRIO FRAMEINPUT_RESULT(0x80070005) /* not in front, or grabbed */
#define INPUT_DIERR_NOTACQUIRED FRAMEINPUT_RESULT(0x8007000C)     /* read while not acquired */
#define INPUT_DIERR_NOTINITIALIZED FRAMEINPUT_RESULT(0x80070015)  /* no display, or it is gone */
#define INPUT_DIERR_INPUTLOST FRAMEINPUT_RESULT(0x8007001E)       /* acquisition taken away */
#define INPUT_DIERR_INVALIDPARAM FRAMEINPUT_RESULT(0x80070057)    /* a level that is no level */
#define INPUT_DIERR_ACQUIRED FRAMEINPUT_RESULT(0x800700AA)        /* not while acquired */
#define INPUT_DIERR_UNSUPPORTED FRAMEINPUT_RESULT(0x80004001)     /* E_NOTIMPL */
#define INPUT_DIERR_NOAGGREGATION FRAMEINPUT_RESULT(0x80040110)
#define INPUT_DIERR_OLDDIRECTINPUTVERSION FRAMEINPUT_RESULT(0x8007047E)
#define INPUT_DIERR_BETADIRECTINPUTVERSION FRAMEINPUT_RESULT(0x80070481)

/* The kind argument of SetCallback. The keyboard takes 0 to 3, the mouse 0 to 4; any other value,
   negative ones included, is ignored. */
#ifdef __cplusplus
enum InputEventKind : uint32_t {
#else
typedef enum InputEventKind {
#endif
    INPUT_EVENT_RELEASED = 0,   /* down at the previous read, up at this one */
    INPUT_EVENT_REPEAT = 1,     /* held for more than one second (and the shift keys when held) */
    INPUT_EVENT_PRESSED = 2,    /* up at the previous read, down at this one */
    INPUT_EVENT_HELD = 3,       /* down at both reads */
    INPUT_EVENT_DOUBLECLICK = 4 /* mouse only: pressed less than 0.3 s after a first click */
#ifdef __cplusplus
};
#else
} InputEventKind;
#endif

#ifdef __cplusplus
enum MouseAxis : int32_t {
#else
typedef enum MouseAxis {
#endif
    MOUSE_AXIS_X = 0,
    MOUSE_AXIS_Y = 1,
    MOUSE_AXIS_Z = 2 /* the wheel */
#ifdef __cplusplus
};
#else
} MouseAxis;
#endif

/* keys: the key codes of one list, ascending; count: how many. Valid only during the call. */
typedef void(INPUT_CDECL *KeyEventCallback)(const uint8_t *keys, int32_t count);
/* buttons: eight flags, 0x80 for a button in the event; count: always 8; deltas: the scaled x, y
   and wheel motion of this update. Valid only during the call. */
typedef void(INPUT_CDECL *MouseEventCallback)(const uint8_t *buttons, int32_t count,
                                              const int32_t *deltas);

#ifdef __cplusplus

struct IKeyboard;
struct IMouse;

/* The ten operations at the start of every object's table. */
struct IInputObject {
    /* Always E_NOINTERFACE; the out-location is not written. */
    virtual HRESULT INPUT_STDCALL QueryInterface(const void *iid, void **object) = 0;
    virtual int32_t INPUT_STDCALL AddRef() = 0;
    /* Returns the new count, 0 when the object was freed. */
    virtual int32_t INPUT_STDCALL Release() = 0;
    virtual void INPUT_STDCALL SetUserData(uint32_t value) = 0;
    virtual uint32_t INPUT_STDCALL GetUserData() = 0;
    /* Links another object; takes a reference on it only when addReference is exactly 1. A
       reference taken here is given back by Detach (or the next Attach), never by Release. */
    virtual void INPUT_STDCALL Attach(IInputObject *object, int32_t addReference) = 0;
    virtual IInputObject *INPUT_STDCALL GetAttached() = 0;
    virtual void INPUT_STDCALL Detach() = 0;
    /* At most 31 bytes are kept; null empties the name. */
    virtual void INPUT_STDCALL SetName(const char *name) = 0;
    /* buffer takes 32 bytes; null is ignored. */
    virtual void INPUT_STDCALL GetName(char *buffer) = 0;
};

struct IInputSystem : IInputObject {
    virtual HRESULT INPUT_STDCALL CreateKeyboard(IKeyboard **keyboard) = 0;
    virtual HRESULT INPUT_STDCALL CreateMouse(IMouse **mouse) = 0;
    /* Always INPUT_E_NOTSUPPORTED; the argument is neither read nor written. */
    virtual HRESULT INPUT_STDCALL CreateReserved(void *reserved) = 0;
};

struct IInputDevice : IInputObject {
    /* window and flags go to DirectInput unchanged; its result comes back unchanged. */
    virtual HRESULT INPUT_STDCALL SetCooperativeLevel(HWND window, uint32_t flags) = 0;
    virtual HRESULT INPUT_STDCALL Acquire() = 0;
    virtual HRESULT INPUT_STDCALL Unacquire() = 0;
};

struct IKeyboard : IInputDevice {
    virtual void INPUT_STDCALL SetCallback(InputEventKind kind, KeyEventCallback callback) = 0;
    /* keys: 256 bytes for the key states (0x80 = down), or null. */
    virtual HRESULT INPUT_STDCALL Update(uint8_t *keys) = 0;
};

struct IMouse : IInputDevice {
    virtual void INPUT_STDCALL SetCallback(InputEventKind kind, MouseEventCallback callback) = 0;
    /* deltas: 3 values (x, y, wheel), buttons: 8 bytes; either may be null. */
    virtual HRESULT INPUT_STDCALL Update(int32_t *deltas, uint8_t *buttons) = 0;
    virtual void INPUT_STDCALL SetSensitivity(MouseAxis axis, float factor) = 0;
    virtual float INPUT_STDCALL GetSensitivity(MouseAxis axis) = 0;
};

extern "C" FRAMEINPUT_API HRESULT INPUT_CDECL CreateInputSystem(HINSTANCE instance,
                                                                IInputSystem **system);

#else /* C */

typedef struct IInputObject IInputObject;
typedef struct IInputSystem IInputSystem;
typedef struct IInputDevice IInputDevice;
typedef struct IKeyboard IKeyboard;
typedef struct IMouse IMouse;

/* The ten shared operations, each taking the interface's own type first. */
/* clang-format off */
#define FRAMEINPUT_OBJECT_OPERATIONS(Self)                                                        \
    HRESULT(INPUT_STDCALL *QueryInterface)(Self * self, const void *iid, void **object);        \
    int32_t(INPUT_STDCALL *AddRef)(Self * self);                                                  \
    int32_t(INPUT_STDCALL *Release)(Self * self);                                                 \
    void(INPUT_STDCALL *SetUserData)(Self * self, uint32_t value);                                \
    uint32_t(INPUT_STDCALL *GetUserData)(Self * self);                                            \
    void(INPUT_STDCALL *Attach)(Self * self, IInputObject * object, int32_t addReference);        \
    IInputObject *(INPUT_STDCALL *GetAttached)(Self * self);                                      \
    void(INPUT_STDCALL *Detach)(Self * self);                                                     \
    void(INPUT_STDCALL *SetName)(Self * self, const char *name);                                  \
    void(INPUT_STDCALL *GetName)(Self * self, char *buffer);

#define FRAMEINPUT_DEVICE_OPERATIONS(Self)                                                        \
    HRESULT(INPUT_STDCALL *SetCooperativeLevel)(Self * self, HWND window, uint32_t flags);        \
    HRESULT(INPUT_STDCALL *Acquire)(Self * self);                                                 \
    HRESULT(INPUT_STDCALL *Unacquire)(Self * self);
/* clang-format on */

typedef struct IInputObjectVtbl {
    FRAMEINPUT_OBJECT_OPERATIONS(IInputObject)
} IInputObjectVtbl;

typedef struct IInputSystemVtbl {
    FRAMEINPUT_OBJECT_OPERATIONS(IInputSystem)
    HRESULT(INPUT_STDCALL *CreateKeyboard)(IInputSystem *self, IKeyboard **keyboard);
    HRESULT(INPUT_STDCALL *CreateMouse)(IInputSystem *self, IMouse **mouse);
    HRESULT(INPUT_STDCALL *CreateReserved)(IInputSystem *self, void *reserved);
} IInputSystemVtbl;

typedef struct IInputDeviceVtbl {
    FRAMEINPUT_OBJECT_OPERATIONS(IInputDevice)
    FRAMEINPUT_DEVICE_OPERATIONS(IInputDevice)
} IInputDeviceVtbl;

typedef struct IKeyboardVtbl {
    FRAMEINPUT_OBJECT_OPERATIONS(IKeyboard)
    FRAMEINPUT_DEVICE_OPERATIONS(IKeyboard)
    void(INPUT_STDCALL *SetCallback)(IKeyboard *self, InputEventKind kind,
                                     KeyEventCallback callback);
    HRESULT(INPUT_STDCALL *Update)(IKeyboard *self, uint8_t *keys);
} IKeyboardVtbl;

typedef struct IMouseVtbl {
    FRAMEINPUT_OBJECT_OPERATIONS(IMouse)
    FRAMEINPUT_DEVICE_OPERATIONS(IMouse)
    void(INPUT_STDCALL *SetCallback)(IMouse *self, InputEventKind kind,
                                     MouseEventCallback callback);
    HRESULT(INPUT_STDCALL *Update)(IMouse *self, int32_t *deltas, uint8_t *buttons);
    void(INPUT_STDCALL *SetSensitivity)(IMouse *self, MouseAxis axis, float factor);
    float(INPUT_STDCALL *GetSensitivity)(IMouse *self, MouseAxis axis);
} IMouseVtbl;

#undef FRAMEINPUT_OBJECT_OPERATIONS
#undef FRAMEINPUT_DEVICE_OPERATIONS

struct IInputObject {
    const IInputObjectVtbl *lpVtbl;
};
struct IInputSystem {
    const IInputSystemVtbl *lpVtbl;
};
struct IInputDevice {
    const IInputDeviceVtbl *lpVtbl;
};
struct IKeyboard {
    const IKeyboardVtbl *lpVtbl;
};
struct IMouse {
    const IMouseVtbl *lpVtbl;
};

FRAMEINPUT_API HRESULT INPUT_CDECL CreateInputSystem(HINSTANCE instance, IInputSystem **system);

#endif /* __cplusplus */

#endif /* FRAMEINPUT_FRAMEINPUT_H */
