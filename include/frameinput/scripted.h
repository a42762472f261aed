/*
 * frameinput scripted platform: the control interface.
 *
 * Link frameinput::scripted instead of frameinput::frameinput and every platform call the library
 * makes (the DirectInput calls, the performance counter, the memory for its objects) is answered
 * by a deterministic stand-in that this header drives. A host uses it to test its own input
 * handling: set the keys and buttons, move the mouse, advance the virtual counter, call Update and
 * check what its callbacks received.
 *
 *     FiScriptedReset();
 *     CreateInputSystem(instance, &system);
 *     system->CreateKeyboard(&keyboard);
 *     keyboard->Acquire();
 *     FiScriptedSetKey(0x1E, 0x80);           // A goes down
 *     FiScriptedAdvanceSeconds(1.0 / 60);     // one frame passes
 *     keyboard->Update(NULL);                 // the pressed callback receives 0x1E
 *
 * The state is process-wide: the scripted platform stands for the one machine's keyboard and
 * mouse, so every keyboard reads the same key states and every mouse the same buttons and motion.
 * Nothing here is thread-safe; drive it from the thread that calls the library.
 */
#ifndef FRAMEINPUT_SCRIPTED_H
#define FRAMEINPUT_SCRIPTED_H

#include <stddef.h>
#include <stdint.h>

#include "frameinput.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Counts per second of the virtual performance counter. The counter starts at 0 when the library
   is loaded and moves only when told to. */
#define FI_SCRIPTED_COUNTER_FREQUENCY 10000000

FRAMEINPUT_API int64_t FiScriptedGetCounter(void);
/* May go backwards: the next reading then gives a negative interval. */
FRAMEINPUT_API void FiScriptedSetCounter(int64_t value);
FRAMEINPUT_API void FiScriptedAdvanceCounter(int64_t counts);
/* Advances by llround(seconds * FI_SCRIPTED_COUNTER_FREQUENCY) counts. */
FRAMEINPUT_API void FiScriptedAdvanceSeconds(double seconds);

typedef enum FiScriptedCall {
    FI_CALL_DIRECTINPUT8CREATE = 0,
    FI_CALL_CREATEDEVICE = 1,
    FI_CALL_SETDATAFORMAT = 2,
    FI_CALL_SETCOOPERATIVELEVEL = 3,
    FI_CALL_ACQUIRE = 4,
    FI_CALL_GETDEVICESTATE = 5,
    FI_CALL_UNACQUIRE = 6,
    FI_CALL_DEVICE_RELEASE = 7,
    FI_CALL_DIRECTINPUT_RELEASE = 8
} FiScriptedCall;

typedef enum FiScriptedDevice {
    FI_DEVICE_NONE = 0,
    FI_DEVICE_KEYBOARD = 1,
    FI_DEVICE_MOUSE = 2
} FiScriptedDevice;

/* Every call answers S_OK until told otherwise. A result set here is answered by every later call
   of that kind on devices of that kind until it is set again; the two DirectInput-object calls
   (DIRECTINPUT8CREATE, DIRECTINPUT_RELEASE) take FI_DEVICE_NONE, and FI_DEVICE_NONE given for a
   device call sets it for both kinds. A failing call changes nothing: a failed create makes no
   object, a failed read writes nothing into the caller's record. The two Release calls answer the
   result set for them but always give the object back (nothing is left alive by a release).
   A call or device value outside its enumeration is ignored. */
FRAMEINPUT_API void FiScriptedSetResult(FiScriptedCall call, FiScriptedDevice device,
                                        HRESULT result);
/* Answered once, by the next call of that kind on a device of that kind; then the result set
   above applies again. Several queue up in order. FI_DEVICE_NONE given for a device call is
   answered by the next such call on either kind. */
FRAMEINPUT_API void FiScriptedAnswerNext(FiScriptedCall call, FiScriptedDevice device,
                                         HRESULT result);

/* What successful reads return. Bytes are stored and returned raw (0x80 = down). */
FRAMEINPUT_API void FiScriptedSetKeyboard(const uint8_t keys[256]);
FRAMEINPUT_API void FiScriptedSetKey(uint8_t code, uint8_t state);
FRAMEINPUT_API void FiScriptedSetMouseButtons(const uint8_t buttons[4]);
FRAMEINPUT_API void FiScriptedSetMouseButton(int button, uint8_t state); /* 0..3; others ignored */
/* Adds to the motion that the next successful mouse read returns; that read clears it. The sums
   wrap as 32-bit two's complement values, like the record that carries them. */
FRAMEINPUT_API void FiScriptedMoveMouse(int32_t dx, int32_t dy, int32_t dz);

/* The next `count` allocations of library objects (input systems, keyboards, mice) yield nothing.
   A count of 0 or less cancels any that are still pending. */
FRAMEINPUT_API void FiScriptedFailAllocations(int count);

typedef struct FiScriptedRecord {
    FiScriptedCall call;
    FiScriptedDevice device; /* kind of the device concerned (for CREATEDEVICE: the kind its
                                identifier names; for SETDATAFORMAT: the kind of the device), or
                                FI_DEVICE_NONE */
    uint32_t instance;       /* serial of the object the call concerns: for DIRECTINPUT8CREATE
                                and CREATEDEVICE the new object, for the device calls the device,
                                for DIRECTINPUT_RELEASE the DirectInput object; objects
                                and devices are numbered apart, each from 1 in creation order
                                over the process's life (for a failed create: 0) */
    void *handle;            /* HINSTANCE for DIRECTINPUT8CREATE, HWND for SETCOOPERATIVELEVEL */
    uint32_t value;          /* version for DIRECTINPUT8CREATE, flags for SETCOOPERATIVELEVEL,
                                size for GETDEVICESTATE, format kind (FiScriptedDevice) for
                                SETDATAFORMAT; otherwise 0 */
    HRESULT result;          /* what the call answered */
} FiScriptedRecord;

/* The log of platform calls, oldest first. It holds the first FI_SCRIPTED_LOG_CAPACITY records
   since it was last cleared; later calls are counted by FiScriptedLogDropped but not kept, so that
   recording never allocates inside Update. */
#define FI_SCRIPTED_LOG_CAPACITY 65536
FRAMEINPUT_API size_t FiScriptedLogSize(void);
FRAMEINPUT_API int FiScriptedLogAt(size_t index,
                                   FiScriptedRecord *record); /* 1 and fills it if index < size */
FRAMEINPUT_API void FiScriptedClearLog(void);
FRAMEINPUT_API size_t FiScriptedLogDropped(void); /* calls not kept since the last clear */

FRAMEINPUT_API int FiScriptedLiveDirectInputs(void); /* DirectInput objects not yet released */
FRAMEINPUT_API int FiScriptedLiveDevices(FiScriptedDevice kind); /* devices of that kind not yet
                                                                    released; FI_DEVICE_NONE
                                                                    counts both kinds */

/* Back to the start: every result S_OK, all keys and buttons up, no motion, allocations succeed,
   log empty; no rules for later objects, focus on every window, every window existing (see
   below). Live objects, serials and the counter are left as they are; objects under the
   platform's rules see the keys and buttons go up as events. */
FRAMEINPUT_API void FiScriptedReset(void);

/* Replaying a recording.

   A recording (its format is described in docs/recording-format.md) holds, frame by frame, the
   interval of the virtual counter and what the platform answered to each device: the results of
   its Acquire calls and of its read, and the states that a successful read returned. A replay
   turns each frame back into scripted state: FiScriptedReplayStep advances the counter by the
   frame's interval, sets the keys, buttons and motion that the frame's reads return, and queues
   the frame's results with FiScriptedAnswerNext. A host that then makes the calls the recorded
   host made (an Update of each device, and an Acquire where the recording lists one) receives the
   same callbacks with the same lists as the recorded run. The queued results belong to their
   frame: the next step (also one that finds no frame left) first drops those that no call took,
   so a result the replaying host did not ask for never answers a later frame's call. Results
   queued by the host itself stay queued.

       FiScriptedReplayError error;
       FiScriptedReplay *replay = FiScriptedReplayLoadFile("typing.firec", &error);
       if (replay == NULL) { printf("line %u: %s\n", (unsigned)error.line, error.message); }
       while (FiScriptedReplayStep(replay)) {
           keyboard->Update(NULL);
           mouse->Update(NULL, NULL);
       }
       FiScriptedReplayFree(replay);

   The text is read as untrusted: anything malformed is refused with the number of the first line
   at fault (0 for a fault of the whole text, such as its size) and nothing is loaded. Stepping
   allocates nothing beyond the scripted platform's answer queue, and nothing inside Update. */
typedef struct FiScriptedReplay FiScriptedReplay;

typedef struct FiScriptedReplayError {
    size_t line;       /* 1-based number of the line at fault; 0 when no line is to blame */
    char message[160]; /* what is wrong, zero-terminated */
} FiScriptedReplayError;

/* Parses `size` bytes of recording text. Null and the error filled in (when error is not null)
   if the text is not a valid recording. */
FRAMEINPUT_API FiScriptedReplay *FiScriptedReplayLoad(const char *text, size_t size,
                                                      FiScriptedReplayError *error);
/* The same for the contents of a file; a file that cannot be read is reported at line 0. */
FRAMEINPUT_API FiScriptedReplay *FiScriptedReplayLoadFile(const char *path,
                                                          FiScriptedReplayError *error);
FRAMEINPUT_API void FiScriptedReplayFree(FiScriptedReplay *replay); /* null is ignored */

FRAMEINPUT_API size_t FiScriptedReplayFrameCount(const FiScriptedReplay *replay);
/* Frames stepped so far (the 1-based number of the frame set up last), 0 before the first. */
FRAMEINPUT_API size_t FiScriptedReplayPosition(const FiScriptedReplay *replay);
/* Sets up the next frame, as above. 1 when a frame was set up, 0 when none is left. */
FRAMEINPUT_API int FiScriptedReplayStep(FiScriptedReplay *replay);
/* Back before the first frame. The counter, the states and the queue are left as they are. */
FRAMEINPUT_API void FiScriptedReplayRewind(FiScriptedReplay *replay);

/* The platform's rules.

   With no rules (the default) every call answers what the script says: SetCooperativeLevel takes
   any level, a second Acquire answers S_OK, and a read returns the key and button states as they
   stand, so a key set down and up between two reads is never seen. Under the platform's rules the
   DirectInput objects answer by the same rules as the native Linux libraries, from the same code:
   SetCooperativeLevel refuses what DirectInput refuses (INPUT_DIERR_INVALIDPARAM for 0 or
   0xFFFFFFFF, INPUT_DIERR_UNSUPPORTED for exclusive and background together, INPUT_E_HANDLE for
   a window that does not exist), a second Acquire answers INPUT_S_FALSE, a read before Acquire
   answers INPUT_DIERR_NOTACQUIRED, a key that went down since the previous read is reported down
   once even when it went up again, a foreground device loses its acquisition when focus leaves its
   window (the next read answers INPUT_DIERR_INPUTLOST) and cannot acquire again until focus comes
   back (INPUT_DIERR_OTHERAPPHASPRIO), and acquiring takes the keys and buttons down at that moment
   as the starting state. The keys, buttons and motion set above reach those objects as a window
   system's events, in the order they were set: only a change of bit 7 of a key or button byte is
   an event, and key code 0, which names no key, is never one. Each object keeps its own latches
   and motion sums.

   Under the platform's rules a result set or queued above is forced only when it fails: it stands
   for the platform's own failure of that call, answered in place of the rules' answer, and the
   call changes nothing, except that a forced failure of Acquire, or a read forced to fail with
   INPUT_DIERR_INPUTLOST or INPUT_DIERR_NOTACQUIRED, leaves the device not acquired, as the
   platform's own would. Unacquire and the two Release calls are always carried out and answer a
   forced failure if one is set. A result that does not fail (S_OK, or any other success) lets the
   rules answer. The log, the live counts and FiScriptedFailAllocations work as without rules (the
   rules' own bookkeeping is never failed). */
typedef enum FiScriptedRules {
    FI_SCRIPTED_RULES_NONE = 0,    /* answer what the script says */
    FI_SCRIPTED_RULES_PLATFORM = 1 /* answer by DirectInput's rules, as the Linux libraries do */
} FiScriptedRules;

/* The rules of the DirectInput objects created from now on (by CreateInputSystem); objects keep
   the rules they were created with. FiScriptedReset sets FI_SCRIPTED_RULES_NONE again. Values
   outside the enumeration are ignored. */
FRAMEINPUT_API void FiScriptedSetRules(FiScriptedRules rules);
FRAMEINPUT_API FiScriptedRules FiScriptedGetRules(void);

/* A key or button goes down and up again before the next read, which reports it down (0x80);
   it is up from then on, also when it was down before. With no rules, every keyboard (or mouse)
   alive at the tap reports it at its next successful read; under the platform's rules it is a
   press and a release, which the rules latch. A button outside 0..3 is ignored. */
FRAMEINPUT_API void FiScriptedTapKey(uint8_t code);
FRAMEINPUT_API void FiScriptedTapMouseButton(int button);

/* Where keyboard focus is, and which windows exist; only the platform's rules read them. Until
   the script moves it, focus is on every window, so foreground devices acquire; FiScriptedSetFocus
   puts it on the one window given, or on none for NULL. Every non-null window exists until
   FiScriptedSetWindowExists(window, 0) destroys it: devices acquired on it lose their acquisition,
   and cannot acquire on it again. With a non-zero `exists` a window of that handle exists again;
   a device takes it with a new SetCooperativeLevel. FiScriptedReset puts focus on every window and
   makes every window exist. */
FRAMEINPUT_API void FiScriptedSetFocus(HWND window);
FRAMEINPUT_API void FiScriptedSetWindowExists(HWND window, int exists);

#ifdef __cplusplus
}
#endif

#endif /* FRAMEINPUT_SCRIPTED_H */
