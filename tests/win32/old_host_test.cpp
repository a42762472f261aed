// The DLLs driven as a host built without this project would drive them: loaded by name, the
// factory found by name, and every operation reached by its slot number in the object's table.
// On i686, where callee-cleans and caller-cleans calls differ, each call goes through a thunk
// that measures the stack pointer across it: table operations must leave it as they found it,
// the factory must leave its two arguments for the caller to pop.
#include <windows.h>

#include <frameinput/scripted.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// The slot numbers of every operation, as a host written against the binary interface has them.
enum ObjectSlot {
    kQueryInterface,
    kAddRef,
    kRelease,
    kSetUserData,
    kGetUserData,
    kAttach,
    kGetAttached,
    kDetach,
    kSetName,
    kGetName,
    kObjectSlots
};
enum SystemSlot { kCreateKeyboard = kObjectSlots, kCreateMouse, kCreateReserved, kSystemSlots };
enum DeviceSlot { kSetCooperativeLevel = kObjectSlots, kAcquire, kUnacquire, kDeviceSlots };
enum KeyboardSlot { kKeyboardSetCallback = kDeviceSlots, kKeyboardUpdate, kKeyboardSlots };
enum MouseSlot {
    kMouseSetCallback = kDeviceSlots,
    kMouseUpdate,
    kSetSensitivity,
    kGetSensitivity,
    kMouseSlots
};
static_assert(kSystemSlots == 13 && kKeyboardSlots == 15 && kMouseSlots == 17,
              "the tables hold 13, 15 and 17 operations");

constexpr uint32_t kEventRepeat = 1, kEventPressed = 2, kEventHeld = 3;

#if defined(__i386__)
// uint32_t CallMeasured(function, arguments, count, &stackChange, floatResult): pushes the
// arguments right to left on a 16-byte aligned stack, calls, and stores how far the stack pointer
// moved across the call (0 when the callee popped its arguments, -4 * count when it left them).
// A float result is taken from the x87 stack when floatResult is not null.
extern "C" uint32_t CallMeasured(const void *function, const uint32_t *arguments, uint32_t count,
                                 int32_t *stackChange, float *floatResult);
asm(R"(
    .text
    .globl _CallMeasured
_CallMeasured:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    movl %ecx, %eax
    shll $2, %eax
    movl %esp, %edx
    subl %eax, %edx
    andl $-16, %edx
    addl %eax, %edx
    movl %edx, %esp
    movl %esp, %ebx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  call *8(%ebp)
    movl %esp, %ecx
    subl %ebx, %ecx
    movl 20(%ebp), %edi
    movl %ecx, (%edi)
    movl 24(%ebp), %edi
    testl %edi, %edi
    jz 3f
    fstps (%edi)
3:  leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

template <class T> uint32_t AsWord(T value) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        return word;
    } else {
        static_assert(sizeof(T) <= 4, "every argument is one 32-bit word");
        return static_cast<uint32_t>(value);
    }
}

// Calls function(arguments...) and checks the stack pointer moved by expectedChange across it.
template <class Result, class... Args>
Result CallChecked(const void *function, int32_t expectedChange, Args... args) {
    const uint32_t words[] = {AsWord(args)..., 0};
    int32_t stackChange = 0x7fffffff;
    float floatResult = 0.0f;
    const uint32_t result = CallMeasured(function, words, sizeof...(Args), &stackChange,
                                         std::is_same_v<Result, float> ? &floatResult : nullptr);
    EXPECT_EQ(stackChange, expectedChange) << "the stack pointer moved across the call";
    if constexpr (std::is_void_v<Result>) {
        return;
    } else if constexpr (std::is_same_v<Result, float>) {
        return floatResult;
    } else if constexpr (std::is_pointer_v<Result>) {
        return reinterpret_cast<Result>(static_cast<uintptr_t>(result));
    } else {
        return static_cast<Result>(result);
    }
}

constexpr bool kMeasuresStack = true;
#else
// One calling convention only: a typed call through the pointer is all there is to check.
template <class Result, class... Args>
Result CallChecked(const void *function, int32_t, Args... args) {
    return reinterpret_cast<Result (*)(Args...)>(const_cast<void *>(function))(args...);
}

constexpr bool kMeasuresStack = false;
#endif

// A table operation: the object first, the callee pops everything.
template <class Result = void, class... Args> Result Slot(void *object, int slot, Args... args) {
    const void *const *table = *static_cast<const void *const *const *>(object);
    return CallChecked<Result>(table[slot], 0, object, args...);
}

// What the host's callbacks received, in the caller-cleans convention they are declared with.
std::vector<std::vector<uint8_t>> g_keyLists;
std::vector<int32_t> g_deltas;
std::vector<uint8_t> g_buttons;
std::vector<uint8_t> g_heldButtons;

void __cdecl RecordKeys(const uint8_t *keys, int32_t count) {
    g_keyLists.emplace_back(keys, keys + count);
}

void __cdecl RecordMouse(const uint8_t *buttons, int32_t count, const int32_t *deltas) {
    g_buttons.assign(buttons, buttons + count);
    g_deltas.assign(deltas, deltas + 3);
}

void __cdecl RecordHeld(const uint8_t *buttons, int32_t count, const int32_t *) {
    g_heldButtons.assign(buttons, buttons + count);
}

// The scripted DLL, with its control functions found by name like the factory.
class OldHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_library = LoadLibraryA("frameinput-scripted.dll");
        ASSERT_NE(s_library, nullptr) << "frameinput-scripted.dll not found beside the test";
    }

    void SetUp() override {
        ASSERT_NE(s_library, nullptr);
        ASSERT_NE(Find<decltype(FiScriptedReset)>("FiScriptedReset"), nullptr);
        Find<decltype(FiScriptedReset)>("FiScriptedReset")();
        g_keyLists.clear();
        g_deltas.clear();
        g_buttons.clear();
        g_heldButtons.clear();
        system = CreateSystem();
        ASSERT_NE(system, nullptr);
    }

    void TearDown() override {
        if (system != nullptr) {
            EXPECT_EQ(Slot<int32_t>(system, kRelease), 0);
        }
        EXPECT_EQ(Find<decltype(FiScriptedLiveDevices)>("FiScriptedLiveDevices")(FI_DEVICE_NONE),
                  0);
    }

    template <class Function> static Function *Find(const char *name) {
        return reinterpret_cast<Function *>(
            reinterpret_cast<void *>(GetProcAddress(s_library, name)));
    }

    // The factory is caller-cleans: on i686 it leaves its two argument words on the stack.
    void *CreateSystem() {
        const void *factory = reinterpret_cast<const void *>(
            reinterpret_cast<uintptr_t>(GetProcAddress(s_library, "CreateInputSystem")));
        EXPECT_NE(factory, nullptr);
        void *created = nullptr;
        EXPECT_EQ(CallChecked<HRESULT>(factory, kMeasuresStack ? -8 : 0, GetModuleHandleA(nullptr),
                                       &created),
                  S_OK);
        return created;
    }

    static HMODULE s_library;
    void *system = nullptr;
};

HMODULE OldHost::s_library = nullptr;

TEST_F(OldHost, FindsOnlyTheUndecoratedFactory) {
    EXPECT_NE(GetProcAddress(s_library, "CreateInputSystem"), nullptr);
    EXPECT_EQ(GetProcAddress(s_library, "_CreateInputSystem"), nullptr);
    EXPECT_EQ(GetProcAddress(s_library, "CreateInputSystem@8"), nullptr);
    EXPECT_EQ(GetProcAddress(s_library, "DllMain"), nullptr);
}

// The ten shared operations, in their order, on an object of each kind.
void CheckObjectSlots(void *object, void *other) {
    void *out = &out;
    EXPECT_EQ(Slot<HRESULT>(object, kQueryInterface, &IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, &out) << "QueryInterface wrote its out-location";
    EXPECT_EQ(Slot<int32_t>(object, kAddRef), 2);
    EXPECT_EQ(Slot<int32_t>(object, kRelease), 1);

    Slot(object, kSetUserData, 0xC0FFEEu);
    EXPECT_EQ(Slot<uint32_t>(object, kGetUserData), 0xC0FFEEu);

    const int32_t otherCount = Slot<int32_t>(other, kAddRef) - 1;
    Slot<int32_t>(other, kRelease);
    Slot(object, kAttach, other, int32_t{1});
    EXPECT_EQ(Slot<void *>(object, kGetAttached), other);
    EXPECT_EQ(Slot<int32_t>(other, kAddRef), otherCount + 2) << "Attach took no reference";
    Slot<int32_t>(other, kRelease);
    Slot(object, kDetach);
    EXPECT_EQ(Slot<void *>(object, kGetAttached), nullptr);
    EXPECT_EQ(Slot<int32_t>(other, kAddRef), otherCount + 1) << "Detach gave nothing back";
    Slot<int32_t>(other, kRelease);

    char name[32];
    Slot(object, kSetName, "old host");
    Slot(object, kGetName, name);
    EXPECT_STREQ(name, "old host");
}

TEST_F(OldHost, SystemTableHoldsItsThirteenOperationsInOrder) {
    void *other = CreateSystem();
    ASSERT_NE(other, nullptr);
    CheckObjectSlots(system, other);
    EXPECT_EQ(Slot<int32_t>(other, kRelease), 0);

    void *keyboard = nullptr;
    void *mouse = nullptr;
    ASSERT_EQ(Slot<HRESULT>(system, kCreateKeyboard, &keyboard), S_OK);
    ASSERT_EQ(Slot<HRESULT>(system, kCreateMouse, &mouse), S_OK);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    int reserved = 7;
    EXPECT_EQ(Slot<HRESULT>(system, kCreateReserved, &reserved), INPUT_E_NOTSUPPORTED);
    EXPECT_EQ(reserved, 7);
    EXPECT_EQ(Slot<int32_t>(keyboard, kRelease), 0);
    EXPECT_EQ(Slot<int32_t>(mouse, kRelease), 0);
}

TEST_F(OldHost, KeyboardTableHoldsItsFifteenOperationsInOrder) {
    void *keyboard = nullptr;
    ASSERT_EQ(Slot<HRESULT>(system, kCreateKeyboard, &keyboard), S_OK);
    CheckObjectSlots(keyboard, system);

    // The window and flags reach DirectInput unchanged, and its result comes back unchanged.
    Find<decltype(FiScriptedAnswerNext)>("FiScriptedAnswerNext")(
        FI_CALL_SETCOOPERATIVELEVEL, FI_DEVICE_KEYBOARD, INPUT_DIERR_OTHERAPPHASPRIO);
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
    EXPECT_EQ(Slot<HRESULT>(keyboard, kSetCooperativeLevel, window, uint32_t{0x6}),
              INPUT_DIERR_OTHERAPPHASPRIO);
    FiScriptedRecord record{};
    const size_t last = Find<decltype(FiScriptedLogSize)>("FiScriptedLogSize")() - 1;
    ASSERT_EQ(Find<decltype(FiScriptedLogAt)>("FiScriptedLogAt")(last, &record), 1);
    EXPECT_EQ(record.call, FI_CALL_SETCOOPERATIVELEVEL);
    EXPECT_EQ(record.handle, window);
    EXPECT_EQ(record.value, 0x6u);

    ASSERT_EQ(Slot<HRESULT>(keyboard, kAcquire), S_OK);
    Slot(keyboard, kKeyboardSetCallback, kEventPressed, &RecordKeys);
    Find<decltype(FiScriptedSetKey)>("FiScriptedSetKey")(0x1E, 0x80);
    uint8_t keys[256] = {};
    ASSERT_EQ(Slot<HRESULT>(keyboard, kKeyboardUpdate, keys), S_OK);
    EXPECT_EQ(keys[0x1E], 0x80);
    ASSERT_EQ(g_keyLists.size(), 1u);
    EXPECT_EQ(g_keyLists[0], std::vector<uint8_t>{0x1E});

    EXPECT_EQ(Slot<HRESULT>(keyboard, kUnacquire), S_OK);
    ASSERT_EQ(Slot<HRESULT>(keyboard, kKeyboardUpdate, keys), S_OK);
    EXPECT_EQ(keys[0x1E], 0) << "an unacquired keyboard reports keys down";
    EXPECT_EQ(Slot<int32_t>(keyboard, kRelease), 0);
}

TEST_F(OldHost, MouseTableHoldsItsSeventeenOperationsInOrder) {
    void *mouse = nullptr;
    ASSERT_EQ(Slot<HRESULT>(system, kCreateMouse, &mouse), S_OK);
    CheckObjectSlots(mouse, system);

    EXPECT_EQ(Slot<HRESULT>(mouse, kSetCooperativeLevel, nullptr, uint32_t{0x5}), S_OK);
    ASSERT_EQ(Slot<HRESULT>(mouse, kAcquire), S_OK);
    // The float argument and the float result are where the conventions differ most.
    Slot(mouse, kSetSensitivity, int32_t{0}, 2.5f);
    EXPECT_EQ(Slot<float>(mouse, kGetSensitivity, int32_t{0}), 2.5f);
    EXPECT_EQ(Slot<float>(mouse, kGetSensitivity, int32_t{1}), 1.0f);

    Slot(mouse, kMouseSetCallback, kEventPressed, &RecordMouse);
    Find<decltype(FiScriptedMoveMouse)>("FiScriptedMoveMouse")(4, -3, 120);
    Find<decltype(FiScriptedSetMouseButton)>("FiScriptedSetMouseButton")(1, 0x80);
    int32_t deltas[3] = {};
    uint8_t buttons[8] = {};
    ASSERT_EQ(Slot<HRESULT>(mouse, kMouseUpdate, deltas, buttons), S_OK);
    EXPECT_EQ(deltas[0], 10);
    EXPECT_EQ(deltas[1], -3);
    EXPECT_EQ(deltas[2], 120);
    EXPECT_EQ(buttons[1], 0x80);
    EXPECT_EQ(g_deltas, (std::vector<int32_t>{10, -3, 120}));
    EXPECT_EQ(g_buttons, (std::vector<uint8_t>{0, 0x80, 0, 0, 0, 0, 0, 0}));

    // Repeat and held arrive through the same caller-cleans callbacks, many calls in a row.
    Slot(mouse, kMouseSetCallback, kEventHeld, &RecordHeld);
    Slot(mouse, kMouseSetCallback, kEventRepeat, &RecordMouse);
    for (int frame = 0; frame < 1000; ++frame) {
        ASSERT_EQ(Slot<HRESULT>(mouse, kMouseUpdate, nullptr, nullptr), S_OK);
    }
    ASSERT_EQ(g_heldButtons.size(), 8u);
    EXPECT_EQ(g_heldButtons[1], 0x80);

    EXPECT_EQ(Slot<HRESULT>(mouse, kUnacquire), S_OK);
    EXPECT_EQ(Slot<int32_t>(mouse, kRelease), 0);
}

// The DirectInput DLL answers to the same name and the same factory.
TEST(OldHostNative, LoadsAndFindsTheFactoryByNameAlone) {
    HMODULE library = LoadLibraryA("frameinput.dll");
    ASSERT_NE(library, nullptr) << "frameinput.dll not found beside the test";
    EXPECT_NE(GetProcAddress(library, "CreateInputSystem"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "CreateInputSystem@8"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "DllMain"), nullptr);
    EXPECT_NE(FreeLibrary(library), 0);
}

} // namespace
