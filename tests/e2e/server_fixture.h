// A fixture whose server is a child process of the test's, so killed, paused and resumed alike,
// with what its server cannot do given as a table.
#pragma once

#include <initializer_list>
#include <vector>

#include "e2e/end_to_end_fixture.h"
#include "support/server_process.h"

namespace frameinput::testing {

// A capability the server lacks, and why.
struct Lack {
    Capability capability;
    const char *reason;
};

class CServerFixture : public IEndToEndFixture {
public:
    const char *Name() const override { return m_name; }
    const char *Lacks(Capability capability) const override {
        for (const Lack &lack : m_lacks) {
            if (lack.capability == capability) {
                return lack.reason;
            }
        }
        if (capability == Capability::AbsolutePointer && !InjectsAbsolute()) {
            return "its injector has no absolute pointing device";
        }
        return nullptr;
    }

    // Not applicable where InjectsAbsolute() is false (Capability::AbsolutePointer).
    void MoveAbsolute(double, double) override {}

    void KillServer() override { Process().Kill(); }
    void PauseServer() override { Process().Pause(); }
    void ResumeServer() override { Process().Resume(); }

protected:
    CServerFixture(const char *name, std::initializer_list<Lack> lacks)
        : m_name(name), m_lacks(lacks) {}

    virtual CServerProcess &Process() = 0;
    // Whether MoveAbsolute moves a device of its own.
    virtual bool InjectsAbsolute() const { return false; }

private:
    const char *m_name;
    std::vector<Lack> m_lacks;
};

} // namespace frameinput::testing
