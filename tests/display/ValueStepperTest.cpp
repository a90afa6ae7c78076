#include "display/AutoRepeat.h"
#include "display/LangModule.h"
#include "display/ValueStepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zl {
namespace {

// A setting the model holds within 0..100; steps are whole units.
struct FakeSetting {
    double value = 10;
    std::vector<double> applied;
    std::vector<int> rates;

    TValueStepper Stepper(bool delayed)
    {
        TValueStepper stepper;
        stepper.OnGetValue = [this] { return value; };
        stepper.OnSetValue = [this](double v) {
            applied.push_back(v);
            value = std::clamp(v, 0.0, 100.0);
        };
        stepper.OnIncrement = [this](double& v, int n) {
            rates.push_back(n);
            v = n == 0 ? std::round(v) : v + n;
        };
        stepper.DelayedIncrement = delayed;
        stepper.UseSuffixes = false;
        return stepper;
    }
};

TEST(ValueStepperTest, StepsApplyAtOnceAndShowWhatTheModelKept)
{
    FakeSetting setting;
    const TValueStepper stepper = setting.Stepper(false);
    EXPECT_EQ(stepper.InitialText(), "10");
    EXPECT_EQ(stepper.Increment("10", 1), "11");
    EXPECT_EQ(stepper.Increment("95", 10), "100"); // 105 clamped by the model
    EXPECT_EQ(setting.applied, (std::vector<double>{11, 105}));
    // The release applies nothing more without a delayed increment.
    EXPECT_EQ(stepper.EndIncrement("100"), std::nullopt);
    EXPECT_EQ(setting.applied.size(), 2u);
}

TEST(ValueStepperTest, DelayedStepsChangeOnlyTheTextUntilTheRelease)
{
    FakeSetting setting;
    const TValueStepper stepper = setting.Stepper(true);
    std::string text = "10";
    for (int i = 0; i < 3; ++i)
        text = *stepper.Increment(text, 10);
    EXPECT_EQ(text, "40");
    EXPECT_TRUE(setting.applied.empty());
    EXPECT_EQ(stepper.EndIncrement(text), "40");
    EXPECT_EQ(setting.applied, (std::vector<double>{40}));
    EXPECT_EQ(setting.value, 40);
}

TEST(ValueStepperTest, TextsThatAreNoNumberStepAndApplyNothing)
{
    FakeSetting setting;
    const TValueStepper stepper = setting.Stepper(false);
    EXPECT_EQ(stepper.Increment("k", 1), std::nullopt);
    EXPECT_EQ(stepper.Increment("", -1), std::nullopt);
    stepper.Apply("abc");
    stepper.ApplyPrefix("", 1e3);
    EXPECT_TRUE(setting.rates.empty());
    EXPECT_TRUE(setting.applied.empty());

    stepper.Apply("7");
    stepper.ApplyPrefix("25", 1e-3);
    EXPECT_EQ(setting.applied, (std::vector<double>{7, 0.025}));
}

TEST(ValueStepperTest, RateZeroRoundsAndNonFiniteStepsAreRefused)
{
    FakeSetting setting;
    TValueStepper stepper = setting.Stepper(false);
    EXPECT_EQ(stepper.Increment("12.6", 0), "13");
    EXPECT_EQ(setting.rates, (std::vector<int>{0}));

    stepper.OnIncrement = [](double& v, int) { v = std::numeric_limits<double>::infinity(); };
    setting.applied.clear();
    EXPECT_EQ(stepper.Increment("12", 1), std::nullopt);
    EXPECT_TRUE(setting.applied.empty());

    stepper.OnIncrement = nullptr;
    EXPECT_EQ(stepper.Increment("12", 1), std::nullopt);
}

TEST(ValueStepperTest, ValueTexts)
{
    TLangModule english;
    TLangModule* saved = LangModule;
    LangModule = &english;
    TValueStepper stepper;
    EXPECT_EQ(stepper.ValueText(300000), "300k");
    stepper.UseSuffixes = false;
    EXPECT_EQ(stepper.ValueText(1234.56789), "1234.5679"); // 8 significant digits
    EXPECT_EQ(stepper.InitialText(), std::nullopt);       // no getter
    stepper.BigValue = true;
    EXPECT_EQ(stepper.Decode("3*"), 3e6);
    LangModule = saved;
}

TEST(AutoRepeatTest, RepeatsFasterAfterTheFifteenthTickAndRestartsAfterLeaving)
{
    TAutoRepeat repeat;
    repeat.Press();
    std::vector<int> rates;
    for (int tick = 0; tick < 17; ++tick)
        rates.push_back(repeat.Tick(true, -1));
    // Ticks 1..15 (1.0 .. 2.4 s after the press) step once, the 16th (2.5 s) ten times.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(rates[static_cast<size_t>(i)], -1) << i;
    EXPECT_EQ(rates[15], -10);
    EXPECT_EQ(rates[16], -10);

    EXPECT_EQ(repeat.Tick(false, -1), 0); // off the button: pause, count restarts
    EXPECT_EQ(repeat.RepeatCount, 1);
    EXPECT_EQ(repeat.Tick(true, 1), 1);
    EXPECT_EQ(repeat.Tick(true, 0), 0); // no half under the mouse
}

} // namespace
} // namespace zl
