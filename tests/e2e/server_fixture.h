// A fixture whose server is a child process of the test's, so killed, paused and resumed alike.
#pragma once

#include "e2e/end_to_end_fixture.h"
#include "support/server_process.h"

namespace frameinput::testing {

class CServerFixture : public IEndToEndFixture {
public:
    void KillServer() override { Process().Kill(); }
    void PauseServer() override { Process().Pause(); }
    void ResumeServer() override { Process().Resume(); }

protected:
    virtual CServerProcess &Process() = 0;
};

} // namespace frameinput::testing
