// The ten operations that every object shares: counting, the host's value, the link, the name.
#include "support/scripted_fixture.h"

#include <cstring>

namespace {

using frameinput::testing::CScriptedTest;
using frameinput::testing::TestInstance;

// Each case runs on a system, a keyboard and a mouse, since every class shares these operations.
enum class Kind { System, Keyboard, Mouse };
void PrintTo(Kind kind, std::ostream *out) { *out << static_cast<int>(kind); }

class ObjectBase : public CScriptedTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        CScriptedTest::SetUp();
        switch (GetParam()) {
        case Kind::System: {
            IInputSystem *own = nullptr;
            ASSERT_EQ(CreateInputSystem(TestInstance(), &own), S_OK);
            object = own;
            break;
        }
        case Kind::Keyboard: {
            IKeyboard *keyboard = nullptr;
            ASSERT_EQ(system->CreateKeyboard(&keyboard), S_OK);
            object = keyboard;
            break;
        }
        case Kind::Mouse: {
            IMouse *mouse = nullptr;
            ASSERT_EQ(system->CreateMouse(&mouse), S_OK);
            object = mouse;
            break;
        }
        }
        ASSERT_EQ(CreateInputSystem(TestInstance(), &linked), S_OK);
    }

    void TearDown() override {
        if (object != nullptr) {
            EXPECT_EQ(object->Release(), 0);
        }
        if (linked != nullptr) {
            EXPECT_EQ(linked->Release(), 0) << "the linked object's count is off";
        }
        CScriptedTest::TearDown();
    }

    int32_t LinkedCount() {
        linked->AddRef();
        return linked->Release();
    }

    // The name as GetName writes it into a buffer of INPUT_NAME_SIZE, the size the header asks
    // for: the bytes past it must stay as they were.
    std::string Name() {
        char buffer[INPUT_NAME_SIZE + 8];
        std::memset(buffer, 'x', sizeof buffer);
        object->GetName(buffer);
        EXPECT_NE(std::memchr(buffer, '\0', INPUT_NAME_SIZE), nullptr) << "no terminator";
        EXPECT_EQ(std::string(buffer + INPUT_NAME_SIZE, 8), std::string(8, 'x'))
            << "GetName wrote past INPUT_NAME_SIZE bytes";
        return buffer;
    }

    IInputObject *object = nullptr;
    IInputSystem *linked = nullptr;
};

TEST_P(ObjectBase, StartsWithOneReferenceNoValueNoLinkAndAnEmptyName) {
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(object->GetUserData(), 0u);
    EXPECT_EQ(object->GetAttached(), nullptr);
    EXPECT_EQ(Name(), "");
}

TEST_P(ObjectBase, QueryInterfaceAlwaysFailsAndLeavesTheOutLocation) {
    void *out = &out;
    EXPECT_EQ(object->QueryInterface(nullptr, &out), E_NOINTERFACE);
    EXPECT_EQ(out, &out);
    const unsigned char anyIdentifier[16] = {1, 2, 3};
    EXPECT_EQ(object->QueryInterface(anyIdentifier, &out), E_NOINTERFACE);
    EXPECT_EQ(out, &out);
}

TEST_P(ObjectBase, UserDataKeepsAll32Bits) {
    for (uint32_t value : {0xFFFFFFFFu, 0u, 0x80000001u}) {
        object->SetUserData(value);
        EXPECT_EQ(object->GetUserData(), value);
    }
}

struct NameCase {
    const char *name;
    std::string given;
    std::string kept;
};

TEST_P(ObjectBase, NamesKeepAtMost31Bytes) {
    static_assert(INPUT_NAME_SIZE == 32, "the name size is part of the binary interface");
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCD"; // 40 bytes
    const size_t kept = INPUT_NAME_SIZE - 1;
    const NameCase cases[] = {
        {"short", "keyboard", "keyboard"},
        {"31 bytes, whole", letters.substr(0, kept), letters.substr(0, kept)},
        {"32 bytes, cut", letters.substr(0, kept + 1), letters.substr(0, kept)},
        {"40 bytes, cut", letters, letters.substr(0, kept)},
        {"empty", "", ""},
        // The cut falls after byte 31 whatever the encoding: a two-byte character is split.
        {"split character", std::string(30, 'a') + "\xC3\xA9", std::string(30, 'a') + "\xC3"},
    };
    for (const NameCase &c : cases) {
        object->SetName(c.given.c_str());
        EXPECT_EQ(Name(), c.kept) << c.name;
    }
}

TEST_P(ObjectBase, NullNameEmptiesItAndNullBufferIsIgnored) {
    object->SetName("named");
    object->SetName(nullptr);
    EXPECT_EQ(Name(), "");
    object->SetName("named");
    object->GetName(nullptr);
    EXPECT_EQ(Name(), "named");
}

TEST_P(ObjectBase, AttachWithFlagOneHoldsAReferenceUntilDetach) {
    object->Attach(linked, 1);
    EXPECT_EQ(LinkedCount(), 2);
    EXPECT_EQ(object->GetAttached(), linked);
    EXPECT_EQ(LinkedCount(), 2) << "GetAttached must not add a reference";
    object->Detach();
    EXPECT_EQ(LinkedCount(), 1);
    EXPECT_EQ(object->GetAttached(), nullptr);
    object->Detach(); // nothing linked: nothing happens
    EXPECT_EQ(LinkedCount(), 1);
}

TEST_P(ObjectBase, OnlyTheExactFlagOneTakesAReference) {
    for (int32_t flag : {0, 2, -1}) {
        object->Attach(linked, flag);
        EXPECT_EQ(object->GetAttached(), linked) << "flag " << flag;
        EXPECT_EQ(LinkedCount(), 1) << "flag " << flag;
        object->Detach();
        EXPECT_EQ(LinkedCount(), 1) << "Detach released a reference it never held, flag " << flag;
    }
}

TEST_P(ObjectBase, AttachGivesBackTheEarlierReferenceFirst) {
    IInputSystem *second = nullptr;
    ASSERT_EQ(CreateInputSystem(TestInstance(), &second), S_OK);
    object->Attach(linked, 1);
    object->Attach(second, 1);
    EXPECT_EQ(LinkedCount(), 1);
    EXPECT_EQ(object->GetAttached(), second);
    // Linking the same object again gives its reference back and takes it anew.
    object->Attach(second, 1);
    second->AddRef();
    EXPECT_EQ(second->Release(), 2);
    object->Detach();
    EXPECT_EQ(second->Release(), 0);
}

TEST_P(ObjectBase, NullWithFlagOneLinksNothing) {
    object->Attach(linked, 1);
    object->Attach(nullptr, 1);
    EXPECT_EQ(object->GetAttached(), nullptr);
    EXPECT_EQ(LinkedCount(), 1);
    object->Detach();
    EXPECT_EQ(LinkedCount(), 1);
}

// A reference taken by Attach survives the object's final release: the host detaches first when
// it wants it back.
TEST_P(ObjectBase, FinalReleaseLeavesTheAttachReference) {
    object->Attach(linked, 1);
    EXPECT_EQ(object->Release(), 0);
    object = nullptr;
    EXPECT_EQ(LinkedCount(), 2);
    linked->Release();
}

// The five common fields sit right behind the table pointer, in their order, as hosts built
// against the original layout may read them.
TEST_P(ObjectBase, CommonFieldsFollowTheTablePointerInOrder) {
    struct CommonFields {
        void *table;
        int32_t refCount;
        uint32_t userData;
        int32_t holdsAttached;
        char name[32];
        IInputObject *attached;
    };
    object->SetUserData(0xCAFEF00Du);
    object->SetName("fields");
    object->Attach(linked, 1);
    CommonFields fields;
    std::memcpy(&fields, static_cast<void *>(object), sizeof fields);
    EXPECT_EQ(fields.refCount, 1);
    EXPECT_EQ(fields.userData, 0xCAFEF00Du);
    EXPECT_EQ(fields.holdsAttached, 1);
    EXPECT_STREQ(fields.name, "fields");
    EXPECT_EQ(fields.attached, linked);
    object->Detach();
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ObjectBase,
                         ::testing::Values(Kind::System, Kind::Keyboard, Kind::Mouse),
                         [](const auto &info) {
                             switch (info.param) {
                             case Kind::System:
                                 return "System";
                             case Kind::Keyboard:
                                 return "Keyboard";
                             default:
                                 return "Mouse";
                             }
                         });

} // namespace
