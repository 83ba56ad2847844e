#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/workspace.h"
#include "engine_test_support.h"

namespace kestrova::engine {
namespace {

using namespace kestrova::engine::testing;

// An engine with areas of 100 reals, 120 integers and 50 character words.
class EngineWorkspace : public ::testing::Test {
protected:
    EngineWorkspace()
    {
        run.e.cm.realAvailable = 100;
        run.e.cm.charLimit = 50;
        run.e.integerAreaSize = 120;
        std::int32_t fl = 0, p = 0;
        SPACE3(run.e, fl, p);
    }
    ListingEngine run;
    CommonArea& cm() { return run.e.cm; }
};

TEST_F(EngineWorkspace, RequestOfZeroMeansAllThatIsAvailable)
{
    EXPECT_EQ(cm().realPointer, 1);
    EXPECT_EQ(cm().realLimit, 100);
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"0       100 = Available Field Length.",
                                                     "        100 = Requested Field Length.",
                                                     ""}));
}

TEST_F(EngineWorkspace, AllocatesRealsIntegersAndCharacters)
{
    std::int32_t p = 0;
    SPACE8(run.e, 10, p, kReals);
    EXPECT_EQ(p, 1);
    SPACE8(run.e, 3, p, -kIntegers);  // 3 integers take 2 real words
    EXPECT_EQ(p, 22);
    EXPECT_EQ(cm().realPointer, 13);
    SPACE8(run.e, 5, p, kCharacters);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(cm().charPointer, 6);
    SPACE8(run.e, 0, p, kFirstFreeInteger);
    EXPECT_EQ(p, 26);
    EXPECT_EQ(cm().realHighWater, 13);
    p = 77;
    SPACE8(run.e, 5, p, 7);
    EXPECT_EQ(p, 77);
    EXPECT_EQ(cm().errorNumber, 0);
    SPACE4(run.e);
    const std::vector<std::string> lines = run.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{"0Real words needed      13 from    100",
                                        "0Char words needed       6 from     50"}));
}

TEST_F(EngineWorkspace, AllocationsPastAnAreaAreRefusedWith900)
{
    struct Case {
        const char* name;
        std::int32_t reals;  // reals allocated first
        std::int32_t len;
        std::int32_t kind;
    } cases[] = {
        {"reals past the real area", 0, 101, kReals},
        {"integers past the integer area", 50, 80, kIntegers},
        {"characters past the character area", 0, 51, kCharacters},
        {"a negative count", 0, -1, kReals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListingEngine fresh;
        fresh.e.cm.realAvailable = 100;
        fresh.e.cm.charLimit = 50;
        fresh.e.integerAreaSize = 120;
        std::int32_t fl = 0, p = 0;
        SPACE3(fresh.e, fl, p);
        if (c.reals > 0)
            SPACE8(fresh.e, c.reals, p, kReals);
        const std::int32_t realPointer = fresh.e.cm.realPointer;
        SPACE8(fresh.e, c.len, p, c.kind);
        EXPECT_EQ(p, 0);
        EXPECT_EQ(fresh.e.cm.errorNumber, 900);
        EXPECT_EQ(fresh.e.cm.realPointer, realPointer);
    }
    // The exact end of the real area still fits.
    std::int32_t p = 0;
    SPACE8(run.e, 100, p, kReals);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(cm().errorNumber, 0);
}

TEST_F(EngineWorkspace, CharactersReachingTheLimitAreReported903)
{
    std::int32_t p = 0;
    SPACE8(run.e, 49, p, kCharacters);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(cm().errorNumber, 0);
    EXPECT_EQ(cm().errorsReported, 1);
    const std::vector<std::string> lines = run.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{
                  "0   +++ Error 903 in PLS ,  +++ Error in ERROR message routine, no message "
                  "text found.  ",
                  "", "         50 is available", "         50 is required", ""}));
}

TEST_F(EngineWorkspace, ReportBeyondTheLimitIsError900)
{
    cm().realLimit = 10;
    std::int32_t p = 0;
    SPACE8(run.e, 20, p, kReals);
    SPACE4(run.e);
    EXPECT_EQ(cm().errorsReported, 1);
    const std::vector<std::string> lines = run.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{
                  "0Real words needed      21 from     10", "0Char words needed       1 from     50",
                  "0   +++ Error 900 in PLS ,  More Work Space in core required.   ", ""}));
}

TEST_F(EngineWorkspace, CheckOnlyRunReportsAtOnceWhenTheLimitIsReached)
{
    cm().parameters[1] = 1;
    cm().realLimit = 10;
    std::int32_t p = 0;
    SPACE8(run.e, 5, p, kReals);
    SPACE8(run.e, 5, p, kReals);
    const std::vector<std::string> lines = run.lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "0Real words needed      11 from     10");
    EXPECT_EQ(lines[5], "0   +++ Error 900 in PLS ,  More Work Space in core required.   ");
}

}  // namespace
}  // namespace kestrova::engine
