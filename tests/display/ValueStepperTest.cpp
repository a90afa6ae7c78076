#include "display/AutoRepeat.h"
#include "display/EngineeringText.h"
#include "display/LangModule.h"
#include "display/ValueStepper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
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

// A value kept in a unit of its own (MHz, ns) takes a prefix letter in its
// base unit (hertz, seconds): "5M" on a MHz key is 5 MHz, not 5e6 MHz; a
// unit that is no power of ten of its base (0.3048 m) too. Without a base
// unit the letter is a bare factor.
TEST(ValueStepperTest, PrefixLettersCountInTheValuesBaseUnit)
{
    const struct Case {
        const char* what;
        double unit; // one shown unit in the base unit; 0: none
        bool bigValue;
        const char* number;
        char32_t letter;
        double applied;
    } cases[] = {
        {"5M on MHz", 1e6, false, "5", U'M', 5},
        {"7k on MHz", 1e6, false, "7", U'k', 0.007},
        {"1.2G on MHz", 1e6, false, "1.2", U'G', 1200},
        {"5 kilo from the keypad on MHz", 1e6, true, "5", U'/', 0.005},
        {"Cyrillic mega on MHz", 1e6, false, "3", U'\u041C', 3},
        {"5n on ns", 1e-9, false, "5", U'n', 5},
        {"-2u on ns", 1e-9, false, "-2", U'u', -2000},
        {"30p on ps", 1e-12, false, "30", U'p', 30},
        {"5m on ms", 1e-3, false, "5", U'm', 5},
        {"3048m on a unit of 0.3048", 0.3048, false, "3048", U'm', 10},
        {"25m without a unit", 0, false, "25", U'm', 0.025},
        {"1k points", 0, false, "1", U'k', 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> applied;
        TValueStepper stepper;
        stepper.OnSetValue = [&](double v) { applied.push_back(v); };
        if (c.unit > 0)
            stepper.OnGetUnitFactor = [unit = c.unit] { return unit; };
        stepper.BigValue = c.bigValue;
        stepper.ApplyPrefix(c.number, PrefixMultiplier(c.letter, c.bigValue));
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_DOUBLE_EQ(applied[0], c.applied);
        // The same number and letter left in the text.
        std::string text = std::string(c.number) + (c.letter == U'\u041C' ? "\u041C" : std::string(1, char(c.letter)));
        stepper.Apply(text);
        ASSERT_EQ(applied.size(), 2u);
        EXPECT_DOUBLE_EQ(applied[1], c.applied);
    }
}

// With a base unit, the engineering text of a value reads back as that value.
TEST(ValueStepperTest, EngineeringTextsOfAValueWithAUnitReadBack)
{
    TLangModule english;
    TLangModule* saved = LangModule;
    LangModule = &english;
    for (double mhz : {0.3, 0.0005, 1300.0, 650.15, 0.0}) {
        SCOPED_TRACE(mhz);
        double value = mhz;
        TValueStepper stepper;
        stepper.OnGetValue = [&] { return value; };
        stepper.OnSetValue = [&](double v) { value = v; };
        stepper.OnGetUnitFactor = [] { return 1e6; };
        const std::string text = *stepper.InitialText();
        value = -1;
        stepper.Apply(text);
        EXPECT_DOUBLE_EQ(value, mhz) << text;
    }
    TValueStepper hertz;
    hertz.OnGetValue = [] { return 0.3; };
    hertz.OnGetUnitFactor = [] { return 1e6; };
    EXPECT_EQ(hertz.InitialText(), "300k");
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
