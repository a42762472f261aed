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
 *
 * Every operation is documented once, at its C++ declaration below; the C table takes the same
 * arguments after the object itself and gives the same results.
 *
 * Platforms. One header serves every library; what differs is what the two handles mean and which
 * of DirectInput's results a platform produces:
 *   Windows   (frameinput::frameinput): DirectInput 8 itself. instance is the host's module
 *             handle (GetModuleHandle(NULL) in an executable), window its top-level HWND. Every
 *             result of DirectInput comes back to the host unchanged.
 *   X11       (frameinput::frameinput on Linux): instance is any non-null value and is not read;
 *             the library opens a connection of its own to the display that DISPLAY names. window
 *             is the host's X window id, cast as (HWND)(uintptr_t)id.
 *   Wayland   (frameinput::wayland): instance is the host's wl_display *, window its wl_surface *.
 *             The results are X11's, as both stand on one emulation of DirectInput's rules.
 *   scripted  (frameinput::scripted, see scripted.h): instance and window are any values and are
 *             only logged; every DirectInput call answers what the test set, S_OK by default.
 * Where a result below is "DirectInput's", it is one of the INPUT_DIERR_ / INPUT_S_FALSE /
 * INPUT_E_HANDLE values, as listed at each operation for each platform.
 *
 * Threads. The library starts no thread and takes no lock; reference counts are plain integers.
 * Every keyboard shares one clock and one table of hold times, every mouse another, so all calls
 * on all keyboards (their creation and final release included) come from one thread at a time,
 * and likewise for all mice. Creating a device and its final release change its system's count:
 * those and the calls on the system itself must not overlap either. On X11 and Wayland one
 * system's devices share its connection to the display: call all of one system's objects from
 * one thread at a time there. Callbacks run inside Update, on its caller's thread, before Update
 * returns.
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
#define S_OK FRAMEINPUT_RESULT(0)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE FRAMEINPUT_RESULT(0x80004002)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY FRAMEINPUT_RESULT(0x8007000E)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (FRAMEINPUT_RESULT(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (FRAMEINPUT_RESULT(hr) < 0)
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

/* The library's own results: a required pointer argument is null; the operation is not offered;
   the object holds no DirectInput device (which no successfully created device lacks). */
#define INPUT_E_INVALIDARG FRAMEINPUT_RESULT(0x89400000)
#define INPUT_E_NOTSUPPORTED FRAMEINPUT_RESULT(0x89400001)
#define INPUT_E_NODEVICE FRAMEINPUT_RESULT(0x89400002)

/* The size of an object's name with its terminator: GetName writes up to this many bytes, so its
   buffer takes at least INPUT_NAME_SIZE; SetName keeps the first INPUT_NAME_SIZE - 1 bytes. */
#define INPUT_NAME_SIZE 32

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

/* The ten operations at the start of every object's table. They behave alike on every platform
   and call nothing of it, except the final Release. */
struct IInputObject {
    /* No other interface is offered: always E_NOINTERFACE, and *object is not written. */
    virtual HRESULT INPUT_STDCALL QueryInterface(const void *iid, void **object) = 0;
    /* Adds a reference and returns the new count. An object starts with a count of 1. */
    virtual int32_t INPUT_STDCALL AddRef() = 0;
    /* Gives back a reference and returns the new count. At 0 the object is freed: a system
       releases its DirectInput object; a device first gives back its reference on its system
       (the system may go with it), then releases its DirectInput device without Unacquire (on X11
       and Wayland that gives back its grab), clears the hold times (and on mice the double-click
       state) that all devices of its kind share, and restarts its kind's clock. An object linked
       by Attach is never given back here, only by Detach.
       From inside a callback: a device may be released from one of its own callbacks (a host
       that quits on Escape from its pressed callback). The count and the result are as above,
       and the final release gives everything back at once, but the device's memory stays until
       the Update under way returns: that Update calls no further callback, copies the states it
       read to the caller's buffers, returns S_OK and then frees the device. A release that leaves
       a reference changes nothing for the Update. Another device, or the system, may be released
       there too; each device holds a reference on its system, which therefore lives on until its
       last device is gone (released with that device inside its callback, it goes at once). */
    virtual int32_t INPUT_STDCALL Release() = 0;
    /* A value of the host's own, kept for it and never read; 0 until set. */
    virtual void INPUT_STDCALL SetUserData(uint32_t value) = 0;
    virtual uint32_t INPUT_STDCALL GetUserData() = 0;
    /* Links another object (or null), after a Detach made through the table. Takes a reference on
       a non-null object only when addReference is exactly 1; any other value links it uncounted.
       A reference taken here is given back by Detach (or the next Attach), never by Release. */
    virtual void INPUT_STDCALL Attach(IInputObject *object, int32_t addReference) = 0;
    /* The linked object, or null; adds no reference. */
    virtual IInputObject *INPUT_STDCALL GetAttached() = 0;
    /* Unlinks, giving back the reference Attach took, if it took one. Nothing linked: no effect. */
    virtual void INPUT_STDCALL Detach() = 0;
    /* Copies a zero-terminated name of the host's, of any length: a longer one than
       INPUT_NAME_SIZE - 1 (31) bytes is cut to its first 31 bytes, whatever the encoding (a
       character of several bytes may be split). Null empties it. Empty at creation. */
    virtual void INPUT_STDCALL SetName(const char *name) = 0;
    /* Writes the name and its terminator into buffer, at most INPUT_NAME_SIZE (32) bytes: give it
       char buffer[INPUT_NAME_SIZE]. A smaller buffer is overrun by a long name. Null is ignored. */
    virtual void INPUT_STDCALL GetName(char *buffer) = 0;

protected:
    ~IInputObject() = default;
};

/* The input system: the owner of one DirectInput object, and the factory of keyboards and mice.
   Each device holds a reference on its system, so a host may release the system first. */
struct IInputSystem : IInputObject {
    /* Makes a keyboard with a count of 1, not acquired, no callback registered, at the default
       cooperative level (DirectInput's: non-exclusive and background). Creating a keyboard
       restarts the keyboards' clock and clears the hold times that all keyboards share.
         S_OK                 *keyboard is the new keyboard;
         INPUT_E_INVALIDARG   keyboard is null;
         E_OUTOFMEMORY        no memory: *keyboard is set to null;
         a failure of DirectInput's CreateDevice or SetDataFormat, unchanged: *keyboard is not
         written. Windows: what DirectInput answers. X11, Wayland: E_OUTOFMEMORY only. Scripted:
         the result set for FI_CALL_CREATEDEVICE or FI_CALL_SETDATAFORMAT. */
    virtual HRESULT INPUT_STDCALL CreateKeyboard(IKeyboard **keyboard) = 0;
    /* The same for a mouse, with every sensitivity 1.0. Creating a mouse clears the times and
       double-click state that all mice share but leaves their clock running. */
    virtual HRESULT INPUT_STDCALL CreateMouse(IMouse **mouse) = 0;
    /* A slot kept for the table's layout: always INPUT_E_NOTSUPPORTED; the argument is neither
       read nor written. */
    virtual HRESULT INPUT_STDCALL CreateReserved(void *reserved) = 0;

protected:
    ~IInputSystem() = default;
};

/* The three operations that keyboards and mice share. */
struct IInputDevice : IInputObject {
    /* Sets how the device shares its input: flags are INPUT_LEVEL_ values, one of EXCLUSIVE and
       NONEXCLUSIVE, one of FOREGROUND and BACKGROUND, NOWINKEY optionally. window and flags go to
       DirectInput unchanged and its result comes back unchanged; nothing else changes.
         Windows: DirectInput's own answer. Among others: INPUT_E_HANDLE for a null window at a
           foreground level, INPUT_DIERR_UNSUPPORTED (E_NOTIMPL) for EXCLUSIVE with BACKGROUND,
           INPUT_DIERR_INVALIDPARAM for flags that are no level, INPUT_DIERR_ACQUIRED while
           acquired.
         X11, Wayland: S_OK; INPUT_DIERR_INVALIDPARAM unless exactly one of each pair is given;
           INPUT_DIERR_UNSUPPORTED for EXCLUSIVE with BACKGROUND; INPUT_E_HANDLE for a null window
           at any level but NONEXCLUSIVE with BACKGROUND, or for a window that does not exist;
           INPUT_DIERR_ACQUIRED while acquired; INPUT_DIERR_NOTINITIALIZED once the connection to
           the display is lost. NOWINKEY is accepted and has no effect. On Wayland the window
           must be a wl_surface (a destroyed one cannot be told apart); the background levels are
           accepted but deliver input only while one of the host's surfaces has focus; an
           exclusive keyboard grabs nothing (the compositor sends keys to the focused surface
           alone); an exclusive mouse gives INPUT_DIERR_UNSUPPORTED where the compositor offers
           no pointer constraints.
         Scripted: the result set for FI_CALL_SETCOOPERATIVELEVEL; window and flags are logged.
         INPUT_E_NODEVICE: the device holds no DirectInput device. */
    virtual HRESULT INPUT_STDCALL SetCooperativeLevel(HWND window, uint32_t flags) = 0;
    /* Starts reading: DirectInput's Acquire, whose result comes back unchanged. The device counts
       as acquired after any success (S_OK or INPUT_S_FALSE) and as not acquired after a failure.
         Windows, X11, Wayland: S_OK; INPUT_S_FALSE when already acquired;
           INPUT_DIERR_OTHERAPPHASPRIO at a foreground level while the window lacks focus, or when
           an exclusive grab is refused (another client holds one, or the window is not viewable);
           on X11 and Wayland also INPUT_E_HANDLE once the window was destroyed and
           INPUT_DIERR_NOTINITIALIZED once the connection to the display is lost. On Wayland the
           exclusive mouse's pointer lock is asked for and never refused: the compositor holds it
           while the surface has focus.
         Scripted: the result set for FI_CALL_ACQUIRE, S_OK by default, a second Acquire too.
         INPUT_E_NODEVICE: the device holds no DirectInput device.
       On X11 and Wayland a key or button already down reads down at the first Update (on
       Wayland: the keys the compositor listed when focus came). */
    virtual HRESULT INPUT_STDCALL Acquire() = 0;
    /* Stops reading and gives back any grab: always S_OK (whatever DirectInput answers, an
       INPUT_S_FALSE for a device not acquired included), or INPUT_E_NODEVICE. Updates then read
       nothing until the next Acquire. */
    virtual HRESULT INPUT_STDCALL Unacquire() = 0;

protected:
    ~IInputDevice() = default;
};

/* The system keyboard. Key codes are DirectInput's; keys.h names them. */
struct IKeyboard : IInputDevice {
    /* Registers callback for the released, repeat, pressed or held keys (kinds 0 to 3), replacing
       the one before; null removes it. INPUT_EVENT_DOUBLECLICK and any other kind are ignored.
       Takes effect at once, for the calls still to come in an Update under way too. */
    virtual void INPUT_STDCALL SetCallback(InputEventKind kind, KeyEventCallback callback) = 0;
    /* Reads the keyboard once, compares it with the previous read and calls the callbacks. keys
       is the host's 256 bytes for the key states (0x80 = down), or null. Each call uses up the
       time since the keyboards' clock was last read, whatever it goes on to do.
         Not acquired: writes 256 zero bytes to keys, calls no callback, returns S_OK.
         Read succeeds: times the keys held, calls every registered callback (repeat, held,
           released, pressed, in that order, each also when its list is empty), copies the key
           states to keys and returns S_OK. A key repeats once held for more than one second; the
           shift keys repeat at every update they are held.
         Read fails: calls Acquire through the table, writes nothing to keys, calls no callback
           and returns what that Acquire returned. A success there (S_OK, INPUT_S_FALSE) reads
           again at the next Update; a failure leaves the keyboard not acquired until the host
           acquires it. Windows: the read fails with INPUT_DIERR_INPUTLOST or
           INPUT_DIERR_NOTACQUIRED once focus or acquisition is lost. X11, Wayland: with
           INPUT_DIERR_INPUTLOST when focus leaves the window at a foreground level, the window is
           destroyed or the display is lost; the state is then cleared, so that no key stays down,
           and the re-acquire answers INPUT_DIERR_OTHERAPPHASPRIO (no focus), INPUT_E_HANDLE
           (window destroyed) or INPUT_DIERR_NOTINITIALIZED (display lost). Scripted: the read
           answers the result set for FI_CALL_GETDEVICESTATE.
         From inside this keyboard's own callbacks: INPUT_E_NOTSUPPORTED, and nothing else
           happens (no read, no callback, keys not written, the clock not read, so the next
           Update's interval stays whole). Updates of other devices run there as usual. A callback
           may release this keyboard: see Release. */
    virtual HRESULT INPUT_STDCALL Update(uint8_t *keys) = 0;

protected:
    ~IKeyboard() = default;
};

/* The system mouse: motion since the previous read and buttons 0 to 7, of which 0 to 3 (left,
   right, middle, back; keys.h names them) are read and 4 to 7 always up. The wheel moves by 120
   a notch on Windows and X11. */
struct IMouse : IInputDevice {
    /* As the keyboard's, for kinds 0 to 4: the mouse also reports double-clicks. */
    virtual void INPUT_STDCALL SetCallback(InputEventKind kind, MouseEventCallback callback) = 0;
    /* Reads the mouse once, compares it with the previous read and calls the callbacks. deltas is
       the host's 3 values (x, y, wheel) for the scaled motion, buttons its 8 bytes for the button
       states (0x80 = down); either may be null. Each call uses up the time since the mice's clock
       was last read, whatever it goes on to do.
         INPUT_E_NODEVICE: the mouse holds no DirectInput device; nothing written.
         Not acquired: writes zeros to deltas and buttons, calls no callback, returns S_OK.
         Read succeeds: scales the motion by the sensitivities, times the buttons, calls every
           registered callback (repeat, held, released, pressed, double-click, in that order,
           each also when no flag is set), writes the scaled motion and the states, returns S_OK.
           A press is a double-click when the same button's previous press was a first click and
           its release came less than 0.3 s before; a later press becomes a new first click.
         Read fails: as the keyboard's (nothing written, the re-acquire's result returned); on X11
           and Wayland the read fails for the same reasons as the keyboard's.
         From inside this mouse's own callbacks: INPUT_E_NOTSUPPORTED with no effect, as the
           keyboard's; a callback may release this mouse: see Release. */
    virtual HRESULT INPUT_STDCALL Update(int32_t *deltas, uint8_t *buttons) = 0;
    /* Sets the factor that each read's raw motion on axis is multiplied by, 1.0 at creation. The
       product is formed in double and truncated toward zero to 32 bits; one beyond 64 bits, or
       NaN, gives 0. An axis other than MOUSE_AXIS_X, _Y, _Z is ignored. */
    virtual void INPUT_STDCALL SetSensitivity(MouseAxis axis, float factor) = 0;
    /* The factor of axis, or 0.0 for an axis other than the three. */
    virtual float INPUT_STDCALL GetSensitivity(MouseAxis axis) = 0;

protected:
    ~IMouse() = default;
};

/* The library's one export: makes an input system with a count of 1 and its DirectInput object.
   instance is the host's module handle on Windows, its wl_display * on Wayland, and any non-null
   value elsewhere (see the platforms at the top).
     S_OK                 *system is the new system;
     INPUT_E_INVALIDARG   instance or system is null; *system is not written;
     E_OUTOFMEMORY        no memory; *system is set to null;
     a failure of DirectInput8Create, unchanged, *system set to null. Windows: what DirectInput
     answers. X11: INPUT_DIERR_NOTINITIALIZED when no display can be reached (DISPLAY unset or
     naming none), INPUT_DIERR_UNSUPPORTED when the server lacks XInput 2.1. Wayland:
     INPUT_E_HANDLE when instance is not a wl_display, INPUT_DIERR_NOTINITIALIZED for a display
     that is lost. What cannot be the address of a display is refused without being read: a
     value in the first page of memory (such as the (HINSTANCE)1 an X11 host may pass) or one
     not aligned for a pointer; a proxy of another class (a wl_surface) is refused by its class.
     A pointer to some other live object (the address of a variable of the host's, say) or to a
     display already disconnected cannot be told apart: the library reads through it as a
     display, with undefined results. Scripted: the result set for FI_CALL_DIRECTINPUT8CREATE,
     S_OK by default, and E_OUTOFMEMORY while FiScriptedFailAllocations is pending.
   Creates no window and no thread. */
extern "C" FRAMEINPUT_API HRESULT INPUT_CDECL CreateInputSystem(HINSTANCE instance,
                                                                IInputSystem **system);

#else /* C */

typedef struct IInputObject IInputObject;
typedef struct IInputSystem IInputSystem;
typedef struct IInputDevice IInputDevice;
typedef struct IKeyboard IKeyboard;
typedef struct IMouse IMouse;

/* The ten shared operations, each taking the interface's own type first. Each operation is
   documented at its C++ declaration above. */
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
