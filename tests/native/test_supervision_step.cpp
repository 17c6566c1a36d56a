// The supervision step as a table: what each kind of tick asks of the system, in order.
#include "supervision/supervision_step.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Answers the step's questions from a case and writes down every call.
class RecordedSystem : public SupervisionSystem {
  public:
    // The answers stay the same for the life of the object. WaitClass is not overridden here, so
    // the class names looked for are those the base class gives.
    RecordedSystem(unsigned long exitTest, bool installerWindow, bool setupWindow)
        : m_exitTest(exitTest), m_installerWindow(installerWindow), m_setupWindow(setupWindow) {}

    unsigned long TestProcess() {
        m_calls += "test ";
        return m_exitTest;
    }
    void RearmTimer(unsigned int period) {
        m_calls += "rearm " + std::to_string(period) + " ";
    }
    bool WindowExists(const char* className) {
        m_calls += std::string("find ") + className + " ";
        return className == std::string("Tamberlochvin_Win") ? m_installerWindow : m_setupWindow;
    }
    void CleanUp() { m_calls += "cleanup "; }

    std::string m_calls;

  private:
    unsigned long m_exitTest;
    bool m_installerWindow;
    bool m_setupWindow;
};

struct StepCase {
    const char* name;
    // An int, not the enumeration, so that a row can pass a phase that does not exist, such as 7.
    int phase;
    // Matters only in PHASE_WAIT_PROCESS; the other rows expect no "test" in their log, so their
    // value is a filler.
    unsigned long exitTest;
    bool installerWindow;
    bool setupWindow;
    const char* calls;
    int phaseAfter;
};

const unsigned long kEnded = 0;          // WAIT_OBJECT_0
const unsigned long kTestFailed = ~0ul;  // WAIT_FAILED: an unusable handle
const unsigned long kAbandoned = 0x80;   // WAIT_ABANDONED: anything but a time-out ends it

const StepCase kCases[] = {
    {"process runs", PHASE_WAIT_PROCESS, EXIT_TEST_RUNNING, true, true, "test ",
     PHASE_WAIT_PROCESS},
    {"process ended, no lookup", PHASE_WAIT_PROCESS, kEnded, false, false, "test rearm 3000 ",
     PHASE_WAIT_WINDOWS},
    {"failed test counts as ended", PHASE_WAIT_PROCESS, kTestFailed, false, false,
     "test rearm 3000 ", PHASE_WAIT_WINDOWS},
    {"other answer counts as ended", PHASE_WAIT_PROCESS, kAbandoned, true, true, "test rearm 3000 ",
     PHASE_WAIT_WINDOWS},
    {"installer window, one lookup", PHASE_WAIT_WINDOWS, kEnded, true, true,
     "rearm 500 find Tamberlochvin_Win ", PHASE_WAIT_WINDOWS},
    {"setup window only", PHASE_WAIT_WINDOWS, kEnded, false, true,
     "rearm 500 find Tamberlochvin_Win find TamberlochvinSetup30 ", PHASE_WAIT_WINDOWS},
    {"no window, clean up", PHASE_WAIT_WINDOWS, kEnded, false, false,
     "rearm 500 find Tamberlochvin_Win find TamberlochvinSetup30 cleanup ", PHASE_WAIT_WINDOWS},
    {"idle phase checks windows", PHASE_IDLE, kEnded, false, false,
     "rearm 500 find Tamberlochvin_Win find TamberlochvinSetup30 cleanup ", PHASE_IDLE},
    {"unknown phase checks windows", 7, kEnded, true, false, "rearm 500 find Tamberlochvin_Win ",
     7},
};

TEST(SupervisionStep, EachKindOfTick) {
    for (const StepCase& c : kCases) {
        RecordedSystem system(c.exitTest, c.installerWindow, c.setupWindow);
        int phaseAfter = RunSupervisionStep(c.phase, system);
        // The left side is a plain C string, but comparing it with a std::string compares the
        // text, not the pointers.
        EXPECT_EQ(c.calls, system.m_calls) << c.name;
        EXPECT_EQ(c.phaseAfter, phaseAfter) << c.name;
    }
}

// A launcher with stored classes: those, in order, and none of the built-in ones.
class StoredClassesSystem : public RecordedSystem {
  public:
    StoredClassesSystem(const char* present)
        : RecordedSystem(kEnded, true, true), m_present(present) {}
    const char* WaitClass(int index) {
        static const char* const kStored[] = {"Acme_Wizard", "Acme_Engine", nullptr};
        return index < 3 ? kStored[index] : nullptr;
    }
    bool WindowExists(const char* className) {
        RecordedSystem::WindowExists(className);
        return m_present && std::string(className) == m_present;
    }

  private:
    const char* m_present;
};

TEST(SupervisionStep, LooksForTheStoredClassesInTheirOrder) {
    const struct {
        const char* present;
        const char* calls;
    } cases[] = {
        {"Acme_Wizard", "rearm 500 find Acme_Wizard "},
        {"Acme_Engine", "rearm 500 find Acme_Wizard find Acme_Engine "},
        {nullptr, "rearm 500 find Acme_Wizard find Acme_Engine cleanup "},
    };
    for (const auto& c : cases) {
        StoredClassesSystem system(c.present);
        // The phase stays the same whether a window was found or the clean-up ran.
        EXPECT_EQ(PHASE_WAIT_WINDOWS, RunSupervisionStep(PHASE_WAIT_WINDOWS, system));
        EXPECT_EQ(c.calls, system.m_calls);
    }
    EXPECT_STREQ("Tamberlochvin_Win", BuiltInWaitClass(0));
    EXPECT_STREQ("TamberlochvinSetup30", BuiltInWaitClass(1));
    EXPECT_EQ(nullptr, BuiltInWaitClass(2));
    // An index outside the list on either side gives null, not a read outside the table.
    EXPECT_EQ(nullptr, BuiltInWaitClass(-1));
}

// The count is held between 0 and the number of slots: -5 gives 0, 32 stays 32, and 33 gives 32.
TEST(SupervisionStep, DeletesNoMoreThanTheSlots) {
    const struct {
        int count, expected;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {31, 31}, {32, 32}, {33, 32}, {1 << 30, 32}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, PathsToDelete(c.count, 32)) << c.count;
}

}  // namespace
